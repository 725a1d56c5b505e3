/*
 * Holds the process's one Accessibility port, which does nothing until setAccessibility() installs
 * another.
 */
#include "platform/ports/accessibility.h"

namespace nelvo {

namespace {

class NoAccessibility final : public Accessibility {
public:
    void publish(std::vector<AccessibleControl>) override {}
    void setRequests(AccessibleRequests) override {}
};

NoAccessibility standIn;
Accessibility* installed = &standIn;

}  // namespace

Accessibility& accessibility() { return *installed; }

void setAccessibility(Accessibility* port) { installed = port ? port : &standIn; }

}  // namespace nelvo
