/*
 * Defines the shared record and the Windows version flag, which stays 0 until set.
 */
#include "base/global_state.h"

namespace nelvo {

GlobalState globalState;
int32_t IsWindows62 = 0;

void setWindows62(bool windows62) { IsWindows62 = windows62 ? 1 : 0; }

}  // namespace nelvo
