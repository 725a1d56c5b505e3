#pragma once

namespace nelvo {

class CommandRegistry;

// "rusage": the whole process's context switches and processor time as the
// kernel counts them (getrusage RUSAGE_SELF: every thread, ended ones too),
// for the idle benchmark.
void addRusageCommands(CommandRegistry& commands);

}  // namespace nelvo
