#pragma once
// The renderer for the user's terminal: plain text for one that takes no
// control sequence (IsDumbTerminal), else the ECMA-48 drawing.

#include <memory>

#include "conio/host/host.h"
#include "conio/terminal/renderer.h"

namespace conio::host {

std::unique_ptr<Renderer> RendererForTerminal(bool dumb_terminal, ScreenSize terminal, bool utf8);

}  // namespace conio::host
