/* Ids of the program's embedded menu items. Shared by the resource script
   and the C++ code, hence plain macros. */
#pragma once

#define MENU_ID_OPEN 101
#define MENU_ID_SAVE 102
#define MENU_ID_SAVE_AS 103
#define MENU_ID_END 110
#define MENU_ID_CUT 201
#define MENU_ID_COPY 202
#define MENU_ID_PASTE 203
