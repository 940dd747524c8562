// The checks of a named file's resources, by job: where a resource lies in
// the mapped image (image_directory.h), and whether the bytes of a private
// copy of it are sound for its kind (resource_formats.h).
#pragma once

#include "reslib/image_directory.h"
#include "reslib/resource_formats.h"
