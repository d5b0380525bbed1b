// The Win32 layer's per-frame and per-exit costs: draining the message
// queue, and writing the eleven settings to the registry file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/win32/scripted_window_system.h"
#include "platform/win32/windows.h"

namespace {

LRESULT CALLBACK countingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static long handled = 0;
  ++handled;
  benchmark::DoNotOptimize(handled);
  return DefWindowProcA(window, message, wParam, lParam);
}

// One frame's message loop with a burst of input waiting (keys, characters
// and mouse moves, as a busy user makes them).
void BM_DrainInputBurst(benchmark::State& state) {
  win32::ScriptedWindowSystem system;
  win32::setWindowSystem(&system);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = countingProcedure;
  windowClass.lpszClassName = "Bench";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "Bench", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                nullptr);
  std::vector<win32::NativeEvent> burst;
  for (int i = 0; i < state.range(0); ++i) {
    burst.push_back(win32::ScriptedWindowSystem::key('A' + i % 26, true));
    burst.push_back(win32::ScriptedWindowSystem::character('a' + i % 26));
    burst.push_back(win32::ScriptedWindowSystem::mouseMove(i % 800, i % 600));
    burst.push_back(win32::ScriptedWindowSystem::key('A' + i % 26, false));
  }
  MSG msg;
  for (auto _ : state) {
    system.batches.push_back(burst);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(burst.size()));
  DestroyWindow(window);
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  UnregisterClassA("Bench", nullptr);
  win32::setWindowSystem(nullptr);
}
BENCHMARK(BM_DrainInputBurst)->Arg(1)->Arg(64);

// What a first run's exit costs: the key made and eleven values written,
// each an atomic replacement of the file.
void BM_WriteElevenSettings(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "hd-win32-bench-XXXXXX").string();
  folder = mkdtemp(folder.data());
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  const char* names[] = {"MouseSpeed",    "InvertMouse", "ShowFPS",        "WindowedLeft",
                         "WindowedRight", "WindowedTop", "WindowedBottom", "Fullscreen",
                         "Width",         "Height",      "RefreshRate"};
  DWORD value = 0;
  for (auto _ : state) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarsel", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                    nullptr, &key, nullptr);
    for (const char* name : names) {
      ++value;
      RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    }
    RegCloseKey(key);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteElevenSettings)->Unit(benchmark::kMillisecond);

}  // namespace
