#include "conio/terminal/renderer_for_terminal.h"

#include "conio/terminal/dumb_terminal_renderer.h"
#include "conio/terminal/terminal_renderer.h"

namespace conio::host {

std::unique_ptr<Renderer> RendererForTerminal(bool dumb_terminal, ScreenSize terminal, bool utf8) {
  if (dumb_terminal) return std::make_unique<DumbTerminalRenderer>(terminal, utf8);
  return std::make_unique<TerminalRenderer>(terminal, utf8);
}

}  // namespace conio::host
