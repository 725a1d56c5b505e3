#pragma once
// The main dialog's message handler, for code that must hand the dialog a
// message as the window would (the control channel's "ui show" and "tray
// choose"). The program sets it while its dialog lives; nothing below the
// program knows the dialog itself.
#include "platform/ports/window_messages.h"

namespace nelvo {

class WindowProcedure;

// Sets (or, with null, clears) the dialog's handler. The window's thread only.
void setMainDialogProcedure(WindowProcedure* procedure);
WindowProcedure* mainDialogProcedure();

// Runs the dialog's windowProc with `msg` on the calling thread (the window's);
// false when no dialog is set.
bool sendToMainDialog(const WindowMessage& msg);

}  // namespace nelvo
