// One keystroke from the console without echo. When standard input is a
// terminal it is switched to raw mode for the read and restored afterwards,
// also when a signal ends the program meanwhile (then the program's own stop
// handler, if any, runs next). The key is read through the
// stdio stream that the prompt reads lines from, so nothing buffered there is
// lost.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>

#include "platform/platform.h"

namespace {

struct termios SavedTerminal;
volatile sig_atomic_t TerminalRaw = 0;

constexpr int RestoredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction OldActions[sizeof RestoredSignals / sizeof RestoredSignals[0]];

void RestoreTerminal() {
  if (TerminalRaw) {
    tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
    TerminalRaw = 0;
  }
}

// Puts the terminal back and lets the signal do what it would have done
// without this read: the handler in place before the read gets it as soon as
// this one returns (the signal is held back until then).
void OnSignal(int sig) {
  RestoreTerminal();
  for (size_t i = 0; i < std::size(RestoredSignals); i++)
    if (RestoredSignals[i] == sig) sigaction(sig, &OldActions[i], nullptr);
  raise(sig);
}

// Restores the terminal and the previous signal handlers when the read ends.
class RawTerminal {
 public:
  RawTerminal() {
    if (tcgetattr(STDIN_FILENO, &SavedTerminal) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // A signal the program ignores stays ignored.
    for (size_t i = 0; i < std::size(RestoredSignals); i++)
      if (sigaction(RestoredSignals[i], &sa, &OldActions[i]) == 0 &&
          OldActions[i].sa_handler == SIG_IGN)
        sigaction(RestoredSignals[i], &OldActions[i], nullptr);
    installed_ = true;
    struct termios raw = SavedTerminal;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) TerminalRaw = 1;
  }
  ~RawTerminal() {
    RestoreTerminal();
    if (installed_)
      for (size_t i = 0; i < std::size(RestoredSignals); i++)
        sigaction(RestoredSignals[i], &OldActions[i], nullptr);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // Reads the rest of a key that the terminal sends as several bytes, so
  // that one key press is one keystroke and the rest does not reach the next
  // read or prompt line: the escape sequence of an arrow or function key
  // after its Esc, the continuation bytes of a UTF-8 character after its
  // first byte.
  void SkipRestOfKey(int first) {
    if (!TerminalRaw) return;
    int continuations = first >= 0xF0 && first <= 0xF7   ? 3
                        : first >= 0xE0 && first <= 0xEF ? 2
                        : first >= 0xC0 && first <= 0xDF ? 1
                                                         : 0;
    if (first != 0x1B && continuations == 0) return;
    struct termios quick = SavedTerminal;
    quick.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quick.c_cc[VMIN] = 0;
    quick.c_cc[VTIME] = 1;  // a tenth of a second
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quick) != 0) return;
    if (first == 0x1B)
      SkipEscapeSequence();
    else
      SkipContinuations(continuations);
  }

 private:
  static void SkipContinuations(int count) {
    for (int i = 0; i < count; i++) {
      int c = std::getchar();
      if (c == EOF) {
        std::clearerr(stdin);
        return;
      }
      if (c < 0x80 || c > 0xBF) {
        std::ungetc(c, stdin);  // not part of the character: a key of its own
        return;
      }
    }
  }

  static void SkipEscapeSequence() {
    int c = std::getchar();
    if (c == '[' || c == 'O') {
      // Parameter and intermediate bytes, up to the final byte.
      while ((c = std::getchar()) != EOF && !(c >= 0x40 && c <= 0x7E)) {
      }
    } else if (c != EOF) {
      std::ungetc(c, stdin);  // a key of its own, typed right after Esc
    }
    if (c == EOF) std::clearerr(stdin);
  }

  bool installed_ = false;
};

}  // namespace

void RestoreConsoleMode() { RestoreTerminal(); }

int ConsoleReadKey() {
  std::fflush(stdout);
  int c;
  if (isatty(STDIN_FILENO)) {
    RawTerminal raw;
    c = std::getchar();
    raw.SkipRestOfKey(c);
  } else {
    c = std::getchar();
  }
  return c == EOF ? 'q' : c;
}
