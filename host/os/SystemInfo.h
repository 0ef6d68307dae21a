#pragma once
// What the machine is: the kernel's release, whether any network interface is up, and the
// machine's id as the system keeps it.

#include <string>

// The kernel release text ("6.1.0-18-amd64"); empty when the system does not say.
std::string HostOs_KernelRelease();
// True when an interface other than loopback is up and running and has an address.
bool HostOs_NetworkConnected();
// The system's machine id (from /etc/machine-id or its D-Bus copy), empty when the machine has none.
// A secret of the machine: never show it as it stands.
std::string HostOs_MachineId();

// The process's scheduling priority as a nice value (-20 highest … 19 lowest); 0 when unknown.
int HostOs_ProcessNice();
// Sets the process's nice value; false when the system refuses (raising priority needs privilege).
bool HostOs_SetProcessNice(int nice);
