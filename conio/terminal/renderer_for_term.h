#pragma once
// The renderer for the terminal that TERM names: plain text for one that
// takes no control sequence, else the ECMA-48 drawing.

#include <memory>
#include <string_view>

#include "conio/host/host.h"
#include "conio/terminal/renderer.h"

namespace conio::host {

std::unique_ptr<Renderer> RendererForTerm(std::string_view term, ScreenSize terminal, bool utf8);

}  // namespace conio::host
