#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "kova/surfaces/gk_basesurface.h"

/// Runs `work` on a thread of its own whose stack is `bytes` long, or four times that where a sanitizer instruments
/// the build and gives every frame guard zones, and waits for it. A `work` that needs more overflows the stack.
void runOnStackOf(std::size_t bytes, std::function<void()> const& work);

/// Expects `surface` to invert each of `points`, with a frame, on a stack of `bytes` as it does on this thread.
void expectInversionOnStackOf(std::size_t bytes, Gk_BaseSurface3 const& surface,
                              std::vector<KOVAPoint3D> const& points);
