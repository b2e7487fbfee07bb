#pragma once
// The processors this process may run on: those of its CPU affinity mask
// (taskset, a container's cpuset), fewer when its control group's CPU quota
// (cgroup v2 cpu.max) allows less time than that, and never less than one.
// std::thread::hardware_concurrency counts every processor of the machine.

unsigned UsableProcessors();
