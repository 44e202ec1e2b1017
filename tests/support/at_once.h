// Real processes that start a piece of work at the same moment, for the tests of what two runs
// of the installer share on one machine (the registry, the component catalog, the install log).
#pragma once

#include <functional>
#include <vector>

namespace z5::test {

// Forks `children` processes; each waits until all of them exist, then runs `body` with its
// index (0 to children - 1) and exits with its result. Returns the exit statuses in index order;
// a child that died by a signal or could not be started counts as 99. Windows has no fork: there
// the children are threads of the test program, and a body that throws counts as 99.
std::vector<int> RunAtOnce(int children, const std::function<int(int index)>& body);

}  // namespace z5::test
