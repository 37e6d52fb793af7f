/*
 * Makes one byte of each wide character, with '?' for those outside 1 to 127.
 */
#include "kova/base/KOVAString.h"

KOVAStringAsciiCharUtil::KOVAStringAsciiCharUtil(KOVAString const& text) {
  for (wchar_t const character : text) _ascii += character > 0 && character < 128 ? static_cast<char>(character) : '?';
}
