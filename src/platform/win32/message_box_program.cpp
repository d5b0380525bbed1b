// The program that draws a message box. The Win32 stand-in starts it for
// every box (posix_spawn, never a bare fork), so that no code runs in a copy
// of the caller's threaded process, whose locks another thread may hold.
//
//   message_box [--error] [--owner WINDOW] [--parent PID] [--] CAPTION TEXT
//
// A window titled CAPTION shows TEXT (lines split at '\n'), an icon (an
// error's or an information's) and an OK button; above the owner's X window
// and centred on it where one is given. Return, Enter, Space, Escape, a
// click on OK or the close box answer it. With --parent the box ends when
// that process does, even when it is killed.
//
// Exit status: 0 answered, 2 no display could be opened, 64 a wrong command
// line.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPad = 12;
constexpr int kIcon = 32;
constexpr int kMinimumWidth = 240;
constexpr int kButtonWidth = 80;

struct Options {
  bool error = false;
  unsigned long owner = 0;
  unsigned long parent = 0;
  std::string caption;
  std::string text;
};

bool parseNumber(const char* text, unsigned long& value) {
  char* end = nullptr;
  value = std::strtoul(text, &end, 0);
  return end != text && *end == '\0';
}

bool parse(int argc, char** argv, Options& options) {
  int i = 1;
  for (; i < argc; ++i) {
    std::string word = argv[i];
    unsigned long number = 0;
    if (word == "--error") {
      options.error = true;
    } else if ((word == "--owner" || word == "--parent") && i + 1 < argc && parseNumber(argv[i + 1], number)) {
      (word == "--owner" ? options.owner : options.parent) = number;
      ++i;
    } else if (word == "--") {
      ++i;
      break;
    } else if (word.rfind("--", 0) == 0) {
      return false;
    } else {
      break;
    }
  }
  if (argc - i != 2) return false;
  options.caption = argv[i];
  options.text = argv[i + 1];
  return true;
}

// A wrong window id (an owner that has gone) must not end the box: Xlib's
// own handler exits on any error.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Text through a font set where the locale has one (UTF-8 text), else
// through the server's "fixed" font.
class BoxFont {
 public:
  explicit BoxFont(Display* display) : display_(display) {
    char** missing = nullptr;
    int missingCount = 0;
    char* fallback = nullptr;
    if (XSupportsLocale())
      set_ = XCreateFontSet(display, "-*-*-medium-r-normal--*-120-*-*-*-*-*-*,fixed", &missing, &missingCount,
                            &fallback);
    if (missing != nullptr) XFreeStringList(missing);
    if (set_ != nullptr) {
      XFontSetExtents* extents = XExtentsOfFontSet(set_);
      ascent_ = -extents->max_logical_extent.y;
      height_ = extents->max_logical_extent.height;
      return;
    }
    font_ = XLoadQueryFont(display, "fixed");
    if (font_ != nullptr) {
      ascent_ = font_->ascent;
      height_ = font_->ascent + font_->descent;
    }
  }
  ~BoxFont() {
    if (set_ != nullptr) XFreeFontSet(display_, set_);
    if (font_ != nullptr) XFreeFont(display_, font_);
  }
  BoxFont(const BoxFont&) = delete;
  BoxFont& operator=(const BoxFont&) = delete;

  int width(const std::string& text) const {
    int length = static_cast<int>(text.size());
    if (set_ != nullptr) return Xutf8TextEscapement(set_, text.c_str(), length);
    return font_ != nullptr ? XTextWidth(font_, text.c_str(), length) : 0;
  }
  void draw(Window window, GC gc, int x, int baseline, const std::string& text) const {
    int length = static_cast<int>(text.size());
    if (set_ != nullptr) {
      Xutf8DrawString(display_, window, set_, gc, x, baseline, text.c_str(), length);
    } else if (font_ != nullptr) {
      XSetFont(display_, gc, font_->fid);
      XDrawString(display_, window, gc, x, baseline, text.c_str(), length);
    }
  }
  int ascent() const { return ascent_; }
  int height() const { return height_; }

 private:
  Display* display_;
  XFontSet set_ = nullptr;
  XFontStruct* font_ = nullptr;
  int ascent_ = 10;
  int height_ = 13;
};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

unsigned long namedColour(Display* display, const char* name, unsigned long otherwise) {
  XColor exact, shown;
  Colormap colours = DefaultColormap(display, DefaultScreen(display));
  return XAllocNamedColor(display, colours, name, &shown, &exact) ? shown.pixel : otherwise;
}

struct Layout {
  std::vector<std::string> lines;
  int width = 0, height = 0;
  int textX = 0, textY = 0;
  int buttonX = 0, buttonY = 0, buttonW = 0, buttonH = 0;

  bool inButton(int x, int y) const {
    return x >= buttonX && x < buttonX + buttonW && y >= buttonY && y < buttonY + buttonH;
  }
};

Layout layOut(const BoxFont& font, const std::string& text, int screenWidth, int screenHeight) {
  Layout layout;
  layout.lines = splitLines(text);
  int textWidth = 0;
  for (const auto& line : layout.lines) textWidth = std::max(textWidth, font.width(line));
  int textHeight = static_cast<int>(layout.lines.size()) * font.height();
  layout.textX = kPad + kIcon + kPad;
  layout.textY = kPad + std::max(0, (kIcon - textHeight) / 2);
  layout.buttonW = std::max(kButtonWidth, font.width("OK") + 2 * kPad);
  layout.buttonH = font.height() + 12;
  layout.width = std::max({layout.textX + textWidth + kPad, layout.buttonW + 2 * kPad, kMinimumWidth});
  layout.buttonY = kPad + std::max(kIcon, textHeight) + kPad;
  layout.height = layout.buttonY + layout.buttonH + kPad;
  // A long text is cut off at the screen's edges rather than making a
  // window the server cannot show.
  layout.width = std::min(layout.width, std::max(screenWidth, kMinimumWidth));
  layout.height = std::min(layout.height, std::max(screenHeight, layout.buttonH + 2 * kPad));
  layout.buttonY = std::min(layout.buttonY, layout.height - layout.buttonH - kPad);
  layout.buttonX = (layout.width - layout.buttonW) / 2;
  return layout;
}

class Box {
 public:
  Box(Display* display, const Options& options) : display_(display), options_(options), font_(display) {
    int screen = DefaultScreen(display);
    Window root = RootWindow(display, screen);
    layout_ = layOut(font_, options.text, DisplayWidth(display, screen), DisplayHeight(display, screen));
    int x = (DisplayWidth(display, screen) - layout_.width) / 2;
    int y = (DisplayHeight(display, screen) - layout_.height) / 2;
    XWindowAttributes owner{};
    Window child = 0;
    int ownerX = 0, ownerY = 0;
    if (options.owner != 0 && XGetWindowAttributes(display, options.owner, &owner) &&
        XTranslateCoordinates(display, options.owner, root, 0, 0, &ownerX, &ownerY, &child)) {
      x = ownerX + (owner.width - layout_.width) / 2;
      y = ownerY + (owner.height - layout_.height) / 2;
    }
    background_ = namedColour(display, "gray85", WhitePixel(display, screen));
    foreground_ = BlackPixel(display, screen);
    iconColour_ = namedColour(display, options.error ? "firebrick" : "royal blue", foreground_);
    window_ = XCreateSimpleWindow(display, root, x, y, layout_.width, layout_.height, 1, foreground_,
                                  background_);
    gc_ = XCreateGC(display, window_, 0, nullptr);
    describe(root);
    XSelectInput(display, window_,
                 ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                     StructureNotifyMask);
    XMapRaised(display, window_);
  }
  ~Box() {
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, window_);
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  // Handles events until the box is answered.
  void run() {
    KeySym pressed = NoSymbol;
    bool armed = false;
    for (;;) {
      XEvent event;
      XNextEvent(display_, &event);
      switch (event.type) {
        case Expose:
          if (event.xexpose.count == 0) draw();
          break;
        // Answered when the key comes up, so its release does not reach
        // the owner's window after the box is gone.
        case KeyPress:
          pressed = XLookupKeysym(&event.xkey, 0);
          break;
        case KeyRelease: {
          KeySym key = XLookupKeysym(&event.xkey, 0);
          if (key == pressed && answers(key)) return;
          break;
        }
        case ButtonPress:
          armed = event.xbutton.button == Button1 && layout_.inButton(event.xbutton.x, event.xbutton.y);
          break;
        case ButtonRelease:
          if (armed && layout_.inButton(event.xbutton.x, event.xbutton.y)) return;
          armed = false;
          break;
        case ClientMessage:
          if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) return;
          break;
        default:
          break;
      }
    }
  }

 private:
  static bool answers(KeySym key) {
    return key == XK_Return || key == XK_KP_Enter || key == XK_space || key == XK_Escape;
  }

  Atom atom(const char* name) { return XInternAtom(display_, name, False); }

  // Title, class, fixed size, the close box's protocol, and a dialog that
  // belongs to its owner.
  void describe(Window root) {
    XSizeHints size{};
    size.flags = PPosition | PMinSize | PMaxSize;
    size.min_width = size.max_width = layout_.width;
    size.min_height = size.max_height = layout_.height;
    XClassHint windowClass{const_cast<char*>("message_box"), const_cast<char*>("MessageBox")};
    Xutf8SetWMProperties(display_, window_, options_.caption.c_str(), options_.caption.c_str(), nullptr, 0,
                         &size, nullptr, &windowClass);
    XChangeProperty(display_, window_, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(options_.caption.data()),
                    static_cast<int>(options_.caption.size()));
    Atom dialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(display_, window_, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    deleteWindow_ = atom("WM_DELETE_WINDOW");
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    if (options_.owner != 0) {
      XSetTransientForHint(display_, window_, options_.owner);
      Atom modal = atom("_NET_WM_STATE_MODAL");
      XChangeProperty(display_, window_, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&modal), 1);
    } else {
      XSetTransientForHint(display_, window_, root);
    }
  }

  void draw() {
    XSetForeground(display_, gc_, iconColour_);
    XFillArc(display_, window_, gc_, kPad, kPad, kIcon, kIcon, 0, 360 * 64);
    XSetForeground(display_, gc_, background_);
    const std::string mark = options_.error ? "!" : "i";
    font_.draw(window_, gc_, kPad + (kIcon - font_.width(mark)) / 2, kPad + (kIcon + font_.ascent()) / 2 - 1,
               mark);

    XSetForeground(display_, gc_, foreground_);
    int baseline = layout_.textY + font_.ascent();
    for (const auto& line : layout_.lines) {
      font_.draw(window_, gc_, layout_.textX, baseline, line);
      baseline += font_.height();
    }
    XDrawRectangle(display_, window_, gc_, layout_.buttonX, layout_.buttonY, layout_.buttonW - 1,
                   layout_.buttonH - 1);
    font_.draw(window_, gc_, layout_.buttonX + (layout_.buttonW - font_.width("OK")) / 2,
               layout_.buttonY + (layout_.buttonH + font_.ascent()) / 2 - 1, "OK");
  }

  Display* display_;
  const Options& options_;
  BoxFont font_;
  Layout layout_;
  Window window_ = 0;
  GC gc_ = nullptr;
  Atom deleteWindow_ = 0;
  unsigned long background_ = 0, foreground_ = 0, iconColour_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--error] [--owner WINDOW] [--parent PID] [--] CAPTION TEXT\n", argv[0]);
    return 64;
  }
  if (options.parent != 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the line above took effect.
    if (getppid() != static_cast<pid_t>(options.parent)) return 0;
  }
  std::setlocale(LC_ALL, "");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  XSetErrorHandler(ignoreXError);
  {
    Box box(display, options);
    box.run();
  }
  XCloseDisplay(display);
  return 0;
}
