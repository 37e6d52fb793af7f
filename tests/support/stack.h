#pragma once

#include <cstddef>
#include <functional>

/// Runs `work` on a thread of its own whose stack is `bytes` long, or four times that where a sanitizer instruments
/// the build and gives every frame guard zones, and waits for it. A `work` that needs more overflows the stack.
void runOnStackOf(std::size_t bytes, std::function<void()> const& work);
