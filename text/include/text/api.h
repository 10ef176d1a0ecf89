// Export macro of the text engine: only what crosses the library boundary is visible.
#pragma once

#define TEXT_API __attribute__((visibility("default")))
