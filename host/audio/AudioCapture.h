#pragma once
// Sound capture on the host: the names of the capture devices, and a device opened by name that
// hands packets of 32-bit float samples to a feed function on the host's audio thread.
//
// For tests a list of capture devices of our own can stand in for the host's: they are listed in
// its place, open without any hardware and deliver exactly the packets the test feeds them.

#include <cstdint>
#include <string>
#include <vector>

// Called on the host's audio thread with frames frames of channels interleaved samples.
using HostCaptureFeed = void (*)(void* user, const float* samples, int32_t frames);

struct HostCaptureFormat {
    int32_t frequency = 0;
    int32_t channels = 0;
};

struct HostAudioCapture;

// The capture devices' names, in the host's order; empty without an audio system.
std::vector<std::string> HostAudioCapture_List();
// Opens the device of that exact name asking for 16000 Hz mono 32-bit float; the device may give
// another rate or two channels (obtained says which). It delivers from the start. Null when no
// device has the name or it cannot be opened.
HostAudioCapture* HostAudioCapture_Open(const char* name, HostCaptureFeed feed, void* user,
                                        HostCaptureFormat* obtained);
// Closes the device once any feed call in progress has returned.
void HostAudioCapture_Close(HostAudioCapture* capture);

// Test devices, listed instead of the host's while set (an empty list means no capture device at
// all); each is a name with the format it delivers. HostAudioCapture_UseHostDevices goes back.
struct HostCaptureTestDevice {
    std::string name;
    HostCaptureFormat format;
};
void HostAudioCapture_UseTestDevices(std::vector<HostCaptureTestDevice> devices);
void HostAudioCapture_UseHostDevices();
// Hands the open test device of that name one packet, on the calling thread; false when it is not
// open.
bool HostAudioCapture_FeedTestDevice(const char* name, const float* samples, int32_t frames);
