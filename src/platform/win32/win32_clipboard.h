// Clipboard and global memory.
//
// GlobalAlloc hands out heap blocks behind handles (GMEM_FIXED handles are
// the block itself, as on Windows; other handles need GlobalLock). The
// clipboard holds text only: SetClipboardData(CF_TEXT, handle) takes the
// block (the caller must not free it afterwards, as on Windows), publishes
// its text on the display's clipboard, readable by other programs while this
// one runs, and frees the block. The clipboard must be opened with
// OpenClipboard first; EmptyClipboard and SetClipboardData fail otherwise.
#pragma once

#include "platform/win32/win32_types.h"

#define CF_TEXT 1

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);

BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE memory);
BOOL CloseClipboard();
