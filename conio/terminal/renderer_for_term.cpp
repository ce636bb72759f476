#include "conio/terminal/renderer_for_term.h"

#include "conio/terminal/dumb_terminal_renderer.h"
#include "conio/terminal/terminal_renderer.h"

namespace conio::host {

std::unique_ptr<Renderer> RendererForTerm(std::string_view term, ScreenSize terminal, bool utf8) {
  if (IsDumbTerminal(term)) return std::make_unique<DumbTerminalRenderer>(terminal, utf8);
  return std::make_unique<TerminalRenderer>(terminal, utf8);
}

}  // namespace conio::host
