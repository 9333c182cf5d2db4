#pragma once

// For tests that run a program on a virtual X server: finding tools on PATH, reading files the
// run left, the X server's screen as Xvfb keeps it in a file (-fbdir, XWD format), and the
// shell functions with which a test's script starts the server and waits for what it needs.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"

namespace velmtest {

inline std::optional<std::string> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        if (!folder.empty() && plat::IsExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

// A 24-bit X screen as XRGB pixels.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline uint32_t BigEndian32(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[offset + i]);
    return v;
}

// Reads an XWD dump of a 32-bit-per-pixel, least-significant-byte-first screen (what Xvfb
// writes for depth 24); a clear message in *error otherwise.
inline std::optional<Screen> ReadXwd(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 100) {
        *error = path + ": no XWD header";
        return std::nullopt;
    }
    // The header is 25 big-endian 32-bit fields, then the window name, then the colour map.
    const uint32_t headerSize = BigEndian32(bytes, 0);
    Screen screen;
    screen.width = static_cast<int>(BigEndian32(bytes, 16));
    screen.height = static_cast<int>(BigEndian32(bytes, 20));
    const uint32_t byteOrder = BigEndian32(bytes, 28);
    const uint32_t bitsPerPixel = BigEndian32(bytes, 44);
    const uint32_t bytesPerLine = BigEndian32(bytes, 48);
    const uint32_t colours = BigEndian32(bytes, 76);
    const size_t start = headerSize + static_cast<size_t>(colours) * 12;
    if (bitsPerPixel != 32 || byteOrder != 0 || bytesPerLine < static_cast<uint32_t>(screen.width) * 4 ||
        start + static_cast<size_t>(bytesPerLine) * screen.height > bytes.size()) {
        *error = path + ": not a whole 32-bit LSB-first XWD screen";
        return std::nullopt;
    }
    screen.pixels.resize(static_cast<size_t>(screen.width) * screen.height);
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const size_t at = start + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4;
            uint32_t v = 0;
            for (size_t i = 0; i < 3; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
            screen.pixels[static_cast<size_t>(y) * screen.width + x] = v;
        }
    }
    return screen;
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The smallest box around every pixel that is not black: the window on the black root.
inline Box DrawnBox(const Screen& screen) {
    Box box{screen.width, screen.height, 0, 0};
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            if (screen.At(x, y) == 0) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    if (box.right <= box.left) box = Box{};
    return box;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Exit codes of a script built on XvfbShellFunctions(): the X server ended by itself (it
// cannot run here; its words are in "xvfb.log"), and a wait ran out (what it waited for is in
// "waited"). Neither is 2, the shell's own code for a script it cannot read.
constexpr int kXvfbDidNotStart = 5;
constexpr int kXvfbWaitRanOut = 3;

// The shell functions a test's script starts with, after setting `work` to its folder. Every
// wait is for an event (the server answering, a window mapped, a pixel of the screen, a
// file); its bound only ends a hang, and what it waited for is written to "$work/waited".
//   startx WxH [ARG...] an X server with one W x H screen kept in "$work/fb/Xvfb_screen0", and
//                       the further arguments; DISPLAY is set once the server answers. Exits 5
//                       when it ends by itself.
//   waitfor S WHAT CMD  runs CMD until it succeeds; false after S seconds, WHAT in "waited".
//   need S WHAT CMD     waitfor, or the run ends with exit code 3 (the X server's and the
//                       program's state and the end of the server's log go to "waited").
//   mapped              true once the program ($game) has a visible window; its id in $id.
//   named NAME          true once a visible window is named NAME; its id in $found.
//   pixel X Y           the screen's pixel at X, Y as rrggbb.
//   shows X Y RRGGBB    the pixel at X, Y is within 8 of that colour in each channel.
//   pointed X Y PX PY C the pointer put on X, Y (a pixel lower every other time, so that each
//                       call is a move), and whether PX, PY shows C: how a control under the
//                       pointer shows that it answers the pointer and so takes a click.
//   ended               true once the program ($game) has ended.
//   newer FILE THAN     true when FILE was written after THAN.
//   focused WINDOW      true when the keyboard's focus is on WINDOW (an id).
//   finish CODE         ends the program (SIGTERM; one that does not end within 15 s is killed
//                       with its process group, which it leads when setsid started it) and the
//                       server, then the script with CODE.
inline const char* XvfbShellFunctions() {
    return R"sh(
game=; xvfb=; id=; fbdir=
_gameGone() { case "$(ps -o stat= -p $game 2>/dev/null)" in ''|Z*) return 0;; esac; return 1; }
finish() {
  if [ -n "$game" ]; then
    kill $game 2>/dev/null
    waitfor 15 'the program to end after SIGTERM' _gameGone || kill -KILL -$game $game 2>/dev/null
    wait $game
  fi
  if [ -n "$xvfb" ]; then kill $xvfb 2>/dev/null; wait $xvfb; fi
  if [ -n "$fbdir" ]; then rm -rf "$fbdir"; fi
  exit $1
}
waitfor() {
  _end=$(( $(date +%s) + $1 )); _what=$2; shift 2; rm -f "$work/looked"
  until "$@"; do
    if [ "$(date +%s)" -ge $_end ]; then
      echo "$_what$(cat "$work/looked" 2>/dev/null)" >>"$work/waited"
      return 1
    fi
    sleep 0.05
  done
}
need() { waitfor "$@" || { xstate >>"$work/waited"; finish 3; }; }
xstate() {
  echo
  if [ -z "$xvfb" ]; then echo "(no X server started)"
  elif kill -0 $xvfb 2>/dev/null; then echo "(the X server on $DISPLAY still runs)"
  else echo "(the X server on $DISPLAY is gone)"; fi
  if [ -n "$game" ] && ! kill -0 $game 2>/dev/null; then echo "(the program is gone)"; fi
  tail -n 5 "$work/xvfb.log" 2>/dev/null
}
xup() {
  ! kill -0 $xvfb 2>/dev/null ||
    { [ -s "$work/display" ] && DISPLAY=:$(cat "$work/display") xdotool getdisplaygeometry >/dev/null 2>&1; }
}
# -noreset: a server that resets when its last client leaves refuses connections meanwhile, so a
# program that opens the display, closes it and opens it again (SDL does) would race its reset.
# The screen's file is on a memory file system where there is one ("$work/fb" leads there): the
# server maps the file, and a mapped file on disk makes each drawing wait for the disk while the
# machine writes much (a build), long enough for a wait to run out.
startx() {
  fbdir=$(mktemp -d /dev/shm/velm-fb.XXXXXX 2>/dev/null) || fbdir=
  if [ -z "$fbdir" ] || ! ln -s "$fbdir" "$work/fb" 2>/dev/null; then
    if [ -n "$fbdir" ]; then rmdir "$fbdir"; fbdir=; fi
    mkdir -p "$work/fb"
  fi
  _size=$1; shift
  Xvfb -displayfd 3 -screen 0 "$_size"x24 -fbdir "$work/fb" -nolisten tcp -noreset "$@" 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  need 90 "the X server to answer" xup
  if ! kill -0 $xvfb 2>/dev/null; then wait $xvfb; xvfb=; finish 5; fi
  export DISPLAY=:$(cat "$work/display")
}
mapped() { id=$(xdotool search --onlyvisible --pid $game 2>/dev/null | head -n 1); [ -n "$id" ]; }
found=
named() {
  for _w in $(xdotool search --onlyvisible --class '' 2>/dev/null); do
    [ "$(xdotool getwindowname $_w 2>/dev/null)" = "$1" ] && found=$_w && return 0
  done
  return 1
}
pixel() {
  _f="$work/fb/Xvfb_screen0"
  _h=$(od -An -tu4 --endian=big -N4 "$_f"); _l=$(od -An -tu4 --endian=big -j48 -N4 "$_f")
  _c=$(od -An -tu4 --endian=big -j76 -N4 "$_f")
  [ -n "$_h" ] && [ -n "$_l" ] && [ -n "$_c" ] || return 1
  od -An -tx1 -j $(( $_h + $_c * 12 + $2 * $_l + $1 * 4 )) -N3 "$_f" | { read _b _g _r; echo "$_r$_g$_b"; }
}
near() { _d=$(( 0x$1 - 0x$2 )); [ $_d -le 8 ] && [ $_d -ge -8 ]; }
shows() {
  _p=$(pixel $1 $2)
  echo " (pixel $1,$2 showed ${_p:-nothing}, not $3)" >"$work/looked"
  _g=${_p#??}; _w=${3#??}
  [ ${#_p} -eq 6 ] && near ${_p%????} ${3%????} && near ${_g%??} ${_w%??} && near ${_p#????} ${3#????}
}
pointed() { _j=$(( 1 - ${_j:-0} )); xdotool mousemove $1 $(( $2 + _j )); shows $3 $4 $5; }
ended() { ! kill -0 $game 2>/dev/null; }
newer() { [ -n "$(find "$1" -newer "$2" 2>/dev/null)" ]; }
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
)sh";
}

}  // namespace velmtest
