// Export macro of libquillex: the interfaces that the host and other libraries reach.
#pragma once

#define QUILLEX_API __attribute__((visibility("default")))
