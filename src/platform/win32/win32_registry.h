// Registry: keys and values, kept in one text file per user.
//
// Every key under the predefined roots lives in one file in the REGEDIT4
// ".reg" text format: $XDG_CONFIG_HOME/horizon-demo/registry.reg (with
// ~/.config where XDG_CONFIG_HOME is unset, empty or relative). It holds
// REG_DWORD values as dword:, REG_SZ as quoted strings and other types as
// hex(type): lines. Key and value names compare without regard to case.
//
// Opening a key reads the file once; the handle enumerates and queries that
// snapshot. Each RegSetValueExA and each new key writes the whole file again:
// to a temporary file in the same folder that is then renamed over the old
// one, so an interrupted write leaves the old file whole. A file that cannot
// be read or is not well formed reads as having no keys; before such a file
// is replaced, it is kept beside the new one as "registry.reg.malformed".
// RegCreateKeyExA fails with ERROR_ACCESS_DENIED where the folder cannot be
// created or written. Not implemented: deleting keys or values, security,
// notifications, subkey enumeration.
#pragma once

#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_types.h"

using REGSAM = DWORD;
using LSTATUS = LONG;
using PHKEY = HKEY*;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};

#define HKEY_CLASSES_ROOT ((HKEY)(LONG_PTR)(LONG)0x80000000)
#define HKEY_CURRENT_USER ((HKEY)(LONG_PTR)(LONG)0x80000001)
#define HKEY_LOCAL_MACHINE ((HKEY)(LONG_PTR)(LONG)0x80000002)
#define HKEY_USERS ((HKEY)(LONG_PTR)(LONG)0x80000003)

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                        const SECURITY_ATTRIBUTES* security, PHKEY result, DWORD* disposition);
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, DWORD* valueNameLength, DWORD* reserved,
                      DWORD* type, BYTE* data, DWORD* dataSize);
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LSTATUS RegCloseKey(HKEY key);
