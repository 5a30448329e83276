// Shared with the resource compiler, which knows only macros.
#pragma once

#define IDS_TITLE 101
#define IDD_PROPPAGE 107
#define IDC_ALGORITHM 1004
#define IDC_PATTERN 1005
#define IDC_DEVICE_PATTERN 1006
