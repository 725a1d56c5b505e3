/*
 * Prepares the spawn settings in the constructor and frees them in the destructor; a caller may
 * add its own file actions in between.
 */
#include "platform/linux/spawn_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace nelvo {

SpawnSetup::SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The setters above only store values; these flags make them take effect. Process group 0
    // means a new group numbered after the child's own pid.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
}

SpawnSetup::~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
}

}  // namespace nelvo
