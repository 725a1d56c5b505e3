/*
 * Keeps one unlocked pointer to a handler it does not own and calls it directly; its setter must
 * clear it before the handler dies.
 */
#include "ui/main_dialog_procedure.h"

#include "platform/ports/window_host.h"

namespace nelvo {

namespace {
WindowProcedure* current = nullptr;
}  // namespace

void setMainDialogProcedure(WindowProcedure* procedure) { current = procedure; }

WindowProcedure* mainDialogProcedure() { return current; }

bool sendToMainDialog(const WindowMessage& msg) {
    if (!current) return false;
    current->windowProc(msg);
    return true;
}

}  // namespace nelvo
