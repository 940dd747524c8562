#!/usr/bin/env python3
"""tools/fuzz --host [SECONDS]: every host fuzz target for SECONDS (default 600), VANTREL_JOBS at a time,
then a table of executions, findings and the coverage of the checking code. Findings are kept as
regression inputs in tests/fuzz/regressions/host/<target>/."""
import json
import os
import re
import shutil
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
HOST_FUZZ = ROOT / "tools/lib/host_fuzz.sh"
SOURCE = ROOT / "tests/fuzz/host"
KEPT = ROOT / "tests/fuzz/regressions/host"
OUT = ROOT / "build/host"
SYSTEM_FILES = ROOT / "build/wine/drive_c/windows/syswow64"
FIXTURES = ROOT / "build/release/bin/reslib_fixtures"
TARGETS = sorted(p.stem for p in SOURCE.glob("fuzz_*.cpp"))
DEFAULT_SECONDS = 600


def log(text):
    sys.stderr.write(f"fuzz --host: {text}\n")  # one write: the targets' threads log side by side


def short(target):
    return target.removeprefix("fuzz_")


def step(*args):
    subprocess.run([HOST_FUZZ, *map(str, args)], check=True)


def flags(target):
    return subprocess.run([HOST_FUZZ, "flags", target], check=True, capture_output=True, text=True).stdout.split()


def executed(output):
    """The executions of one libFuzzer run: its final count, or after a finding its last progress line."""
    final = re.findall(r"stat::number_of_executed_units: (\d+)", output)
    progress = re.findall(r"^#(\d+)", output, re.M)
    return int(final[-1]) if final else int(progress[-1]) if progress else 0


def campaign(target, seconds):
    """Fuzzes one target for SECONDS, starting again after each finding; gives its executions."""
    corpus, findings = OUT / "corpus" / short(target), OUT / "findings" / short(target)
    corpus.mkdir(parents=True, exist_ok=True)
    findings.mkdir(parents=True, exist_ok=True)
    ends, total = time.monotonic() + seconds, 0
    with open(OUT / "logs" / f"{target}.log", "w") as kept_log:
        while (left := int(ends - time.monotonic())) > 0:
            run = subprocess.run([OUT / "sanitized" / target, *flags(target), f"-max_total_time={left}",
                                  "-print_final_stats=1", f"-artifact_prefix={findings}/", corpus,
                                  OUT / "seeds" / short(target)],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
            kept_log.write(run.stdout)
            total += executed(run.stdout)
    log(f"{target}: {total} executions, {len(list(findings.iterdir()))} findings")
    return total


def checked(path):
    return Path(path).resolve().is_relative_to(ROOT / "reslib")


def coverage(profile, binaries):
    """Lines and branches (percent) of the checking code (reslib/) reached in a merged profile."""
    report = subprocess.run(["llvm-cov-14", "export", "-summary-only", str(binaries[0]),
                             *[f"-object={b}" for b in binaries[1:]], f"-instr-profile={profile}"],
                            check=True, capture_output=True, text=True).stdout
    sums = {"lines": [0, 0], "branches": [0, 0]}
    for entry in json.loads(report)["data"][0]["files"]:
        if checked(entry["filename"]):
            for kind, counts in sums.items():
                counts[0] += entry["summary"][kind]["covered"]
                counts[1] += entry["summary"][kind]["count"]
    return [f"{100 * c / n:.2f}%" if n else "-" for c, n in sums.values()]


def replay(target, binary, inputs, profiles):
    """Runs every input once under the coverage build. An input that fails (a finding) ends the run before
    its profile is written, so that the target would count as reaching nothing: then each file alone."""
    env = {**os.environ, "LLVM_PROFILE_FILE": f"{profiles}/{target}-%p.profraw"}
    whole = subprocess.run([binary, *flags(target), "-runs=0", *inputs], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=env)
    if whole.returncode == 0:
        return
    for profile in profiles.glob(f"{target}-*.profraw"):
        profile.unlink()
    env["LLVM_PROFILE_FILE"] = f"{profiles}/{target}-%4m.profraw"  # merged as they end: one pool, not a file each
    files = sorted(f for d in inputs for f in Path(d).iterdir() if f.is_file() and f.suffix != ".md")
    failed = [f for f in files if subprocess.run([binary, *flags(target), str(f)], stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL, env=env).returncode != 0]
    for profile in profiles.glob(f"{target}-*.profraw"):
        if profile.stat().st_size == 0:
            profile.unlink()
    log(f"{target}: {len(failed)} of {len(files)} inputs fail under the coverage build, replayed one by one "
        f"(first: {failed[0] if failed else '-'})")


def merge(profiles, into):
    subprocess.run(["llvm-profdata-14", "merge", "-sparse", *map(str, profiles), "-o", str(into)], check=True)
    return into


def main():
    seconds = int(sys.argv[1]) if len(sys.argv) > 1 and sys.argv[1].isdigit() else None
    if seconds is None and len(sys.argv) > 1:
        sys.exit("usage: tools/fuzz --host [SECONDS]")
    seconds = seconds or DEFAULT_SECONDS
    jobs = int(os.environ.get("VANTREL_JOBS") or os.cpu_count())
    step("build", "sanitized", OUT / "sanitized")
    step("build", "coverage", OUT / "coverage")
    if not SYSTEM_FILES.is_dir():
        log("no Wine prefix yet (tools/test makes it): seeds from the fixtures only")
    step("seeds", OUT, FIXTURES, SYSTEM_FILES)
    for folder in ("logs", "findings"):
        shutil.rmtree(OUT / folder, ignore_errors=True)
    (OUT / "logs").mkdir()

    log(f"{len(TARGETS)} targets for {seconds} s each, {jobs} at a time")
    with ThreadPoolExecutor(max_workers=max(1, min(jobs, len(TARGETS)))) as pool:
        executions = dict(zip(TARGETS, pool.map(lambda t: campaign(t, seconds), TARGETS)))

    findings = {t: sorted((OUT / "findings" / short(t)).iterdir()) for t in TARGETS}
    for target, files in findings.items():
        for file in files:
            (KEPT / short(target)).mkdir(parents=True, exist_ok=True)
            shutil.copy(file, KEPT / short(target) / file.name)

    # Coverage: corpus, seeds and kept inputs replayed by the coverage build, each target alone, all
    # together, and all with the unit tests.
    profiles = OUT / "coverage/profiles"
    shutil.rmtree(profiles, ignore_errors=True)
    profiles.mkdir()
    binaries = [OUT / "coverage" / t for t in TARGETS]
    each = {}
    for target, binary in zip(TARGETS, binaries):
        inputs = [d for d in (OUT / "corpus" / short(target), OUT / "seeds" / short(target),
                              KEPT / short(target)) if d.is_dir()]
        replay(target, binary, inputs, profiles)
        each[target] = merge(profiles.glob(f"{target}-*.profraw"), profiles / f"{target}.profdata")
    unit = OUT / "coverage/resource_checks_tests"
    subprocess.run([unit, "--gtest_brief=1"], stdout=subprocess.DEVNULL, check=True,
                   env={**os.environ, "LLVM_PROFILE_FILE": f"{profiles}/unit-%p.profraw"})
    targets = merge(each.values(), profiles / "targets.profdata")
    with_unit = merge([targets, *profiles.glob("unit-*.profraw")], profiles / "all.profdata")

    print(f"\n{'target':<14} {'executions':>12} {'findings':>9} {'lines':>8} {'branches':>9}")
    for target, binary in zip(TARGETS, binaries):
        print(f"{target:<14} {executions[target]:>12} {len(findings[target]):>9} "
              f"{'{:>8} {:>9}'.format(*coverage(each[target], [binary]))}")
    total_findings = sum(map(len, findings.values()))
    print(f"{'all':<14} {sum(executions.values()):>12} {total_findings:>9} "
          f"{'{:>8} {:>9}'.format(*coverage(targets, binaries))}")
    print(f"{'+unit tests':<14} {'':>12} {'':>9} {'{:>8} {:>9}'.format(*coverage(with_unit, [*binaries, unit]))}")

    # Where the targets do not reach, line by line.
    uncovered = OUT / "coverage/uncovered.txt"
    with open(uncovered, "w") as out:
        subprocess.run(["llvm-cov-14", "show", binaries[0], *[f"-object={b}" for b in binaries[1:]],
                        f"-instr-profile={targets}", "-show-branches=count", ROOT / "reslib"],
                       stdout=out, stderr=subprocess.DEVNULL)
    print(f"\ncoverage of the checking code in reslib/; lines the targets do not reach: {uncovered.relative_to(ROOT)}")
    if total_findings:
        log(f"{total_findings} findings kept in tests/fuzz/regressions/host/<target>/")
    return 1 if total_findings else 0


if __name__ == "__main__":
    sys.exit(main())
