// Global memory blocks and the text clipboard.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "platform/win32/win32_clipboard.h"
#include "platform/win32/window_table.h"

namespace {

// Handles are checked against the live blocks, so a stale or foreign handle
// is refused instead of being read. Fixed handles are the data pointer, as
// on Windows; moveable ones are the block record.
struct GlobalBlock {
  UINT flags = 0;
  SIZE_T size = 0;
  int locks = 0;
  unsigned char* bytes = nullptr;
};

std::unordered_map<HGLOBAL, GlobalBlock*>& liveBlocks() {
  static std::unordered_map<HGLOBAL, GlobalBlock*> blocks;
  return blocks;
}

GlobalBlock* resolve(HGLOBAL memory) {
  auto found = liveBlocks().find(memory);
  return found == liveBlocks().end() ? nullptr : found->second;
}

bool clipboardOpen = false;

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  auto* block = new (std::nothrow) GlobalBlock;
  if (!block) return nullptr;
  block->bytes = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
  if (!block->bytes) {
    delete block;
    return nullptr;
  }
  block->flags = flags;
  block->size = bytes;
  if (flags & GMEM_ZEROINIT) std::memset(block->bytes, 0, bytes ? bytes : 1);
  HGLOBAL handle = (flags & GMEM_MOVEABLE) ? static_cast<HGLOBAL>(block) : block->bytes;
  liveBlocks()[handle] = block;
  return handle;
}

LPVOID GlobalLock(HGLOBAL memory) {
  GlobalBlock* block = resolve(memory);
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes;
}

BOOL GlobalUnlock(HGLOBAL memory) {
  GlobalBlock* block = resolve(memory);
  if (!block || block->locks == 0) return FALSE;
  --block->locks;
  return block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  GlobalBlock* block = resolve(memory);
  return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (!memory) return nullptr;
  GlobalBlock* block = resolve(memory);
  if (!block) return memory;  // not a live block: the failure result is the handle
  liveBlocks().erase(memory);
  std::free(block->bytes);
  delete block;
  return nullptr;
}

BOOL OpenClipboard(HWND owner) {
  if (clipboardOpen) return FALSE;
  if (owner && !win32::findWindow(owner)) return FALSE;
  clipboardOpen = true;
  return TRUE;
}

BOOL EmptyClipboard() { return clipboardOpen ? TRUE : FALSE; }

HANDLE SetClipboardData(UINT format, HANDLE memory) {
  GlobalBlock* block = resolve(memory);
  if (!clipboardOpen || format != CF_TEXT || !block) return nullptr;
  // The text ends at its NUL or at the end of the block, whichever is first.
  std::size_t length = strnlen(reinterpret_cast<const char*>(block->bytes), block->size);
  std::string text(reinterpret_cast<const char*>(block->bytes), length);
  if (!win32::windowSystem().setClipboardText(text.c_str())) return nullptr;
  GlobalFree(memory);  // the clipboard owns the block now
  return memory;
}

BOOL CloseClipboard() {
  if (!clipboardOpen) return FALSE;
  clipboardOpen = false;
  return TRUE;
}
