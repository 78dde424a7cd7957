// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/kit/shell_window.h"

#include "kestrel/kit/boxes.h"
#include "kestrel/kit/context.h"
#include "textui/console.h"

namespace q19::kestrel {

ShellWindow OpenWindow(KestrelContext& ctx, const textui::WindowSpec& spec) {
  if (ctx.Ending()) return {};
  textui::WindowStack& stack = ctx.console.Windows();
  textui::Window* window = stack.Open(spec);
  if (window == nullptr) {
    FatalWindowError(ctx);
    return {};
  }
  return ShellWindow(stack, window->Id());
}

textui::WindowSpec FramedWindow(textui::Rect outer, std::uint8_t body, std::uint8_t frame,
                                std::uint8_t header, std::string_view headerText) {
  textui::WindowSpec spec;
  spec.outer = outer;
  spec.colours = {body, frame, header};
  spec.header = headerText;
  return spec;
}

}  // namespace q19::kestrel
