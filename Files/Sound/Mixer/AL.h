#pragma once
// The runner's software mixer as the rest of the audio code sees it: the al and alc entry points
// (sources, buffers, the listener, the one error word, devices and contexts), with the enumerant
// values of the usual 1.1 interface and a few extensions of our own (the VLOpenAL_ names).
//
// Every entry point works on the current context and holds its "ALC" lock for its whole body;
// alGetError takes no lock.

#include <cstdint>

// Properties and states.
constexpr int32_t AL_NONE = 0;
constexpr int32_t AL_SOURCE_RELATIVE = 0x0202;
constexpr int32_t AL_CONE_INNER_ANGLE = 0x1001;
constexpr int32_t AL_CONE_OUTER_ANGLE = 0x1002;
constexpr int32_t AL_PITCH = 0x1003;
constexpr int32_t AL_POSITION = 0x1004;
constexpr int32_t AL_DIRECTION = 0x1005;
constexpr int32_t AL_VELOCITY = 0x1006;
constexpr int32_t AL_LOOPING = 0x1007;
constexpr int32_t AL_BUFFER = 0x1009;
constexpr int32_t AL_GAIN = 0x100A;
constexpr int32_t AL_MIN_GAIN = 0x100D;
constexpr int32_t AL_MAX_GAIN = 0x100E;
constexpr int32_t AL_ORIENTATION = 0x100F;
constexpr int32_t AL_SOURCE_STATE = 0x1010;
constexpr int32_t AL_INITIAL = 0x1011;
constexpr int32_t AL_PLAYING = 0x1012;
constexpr int32_t AL_PAUSED = 0x1013;
constexpr int32_t AL_STOPPED = 0x1014;
constexpr int32_t AL_BUFFERS_QUEUED = 0x1015;
constexpr int32_t AL_BUFFERS_PROCESSED = 0x1016;
constexpr int32_t AL_REFERENCE_DISTANCE = 0x1020;
constexpr int32_t AL_ROLLOFF_FACTOR = 0x1021;
constexpr int32_t AL_CONE_OUTER_GAIN = 0x1022;
constexpr int32_t AL_MAX_DISTANCE = 0x1023;
constexpr int32_t AL_SEC_OFFSET = 0x1024;
constexpr int32_t AL_SAMPLE_OFFSET = 0x1025;
constexpr int32_t AL_BYTE_OFFSET = 0x1026;
constexpr int32_t AL_SOURCE_TYPE = 0x1027;
constexpr int32_t AL_UNDETERMINED = 0x1030;
constexpr int32_t AL_FREQUENCY = 0x2001;
constexpr int32_t AL_BITS = 0x2002;
constexpr int32_t AL_CHANNELS = 0x2003;
constexpr int32_t AL_SIZE = 0x2004;
constexpr int32_t AL_DOPPLER_FACTOR = 0xC000;
constexpr int32_t AL_DISTANCE_MODEL = 0xD000;
constexpr int32_t AL_INVERSE_DISTANCE = 0xD001;
constexpr int32_t AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr int32_t AL_LINEAR_DISTANCE = 0xD003;
constexpr int32_t AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr int32_t AL_EXPONENT_DISTANCE = 0xD005;
constexpr int32_t AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;
// Our own: the source is not placed in space; every output channel gets the same gain.
constexpr int32_t AL_DIRECT_CHANNELS_VL = 0xE000;

// Error codes.
constexpr int32_t AL_NO_ERROR = 0;
constexpr int32_t AL_INVALID_NAME = 0xA001;
constexpr int32_t AL_INVALID_ENUM = 0xA002;
constexpr int32_t AL_INVALID_VALUE = 0xA003;

// Sample formats (buffers and devices).
constexpr int32_t AL_FORMAT_MONO8 = 0x1100;
constexpr int32_t AL_FORMAT_MONO16 = 0x1101;
constexpr int32_t AL_FORMAT_STEREO8 = 0x1102;
constexpr int32_t AL_FORMAT_STEREO16 = 0x1103;
constexpr int32_t AL_FORMAT_QUAD8 = 0x1204;
constexpr int32_t AL_FORMAT_QUAD16 = 0x1205;
constexpr int32_t AL_FORMAT_QUAD32 = 0x1206;
constexpr int32_t AL_FORMAT_51CHN8 = 0x120A;
constexpr int32_t AL_FORMAT_51CHN16 = 0x120B;
constexpr int32_t AL_FORMAT_51CHN32 = 0x120C;
constexpr int32_t AL_FORMAT_61CHN8 = 0x120D;
constexpr int32_t AL_FORMAT_61CHN16 = 0x120E;
constexpr int32_t AL_FORMAT_61CHN32 = 0x120F;
constexpr int32_t AL_FORMAT_71CHN8 = 0x1210;
constexpr int32_t AL_FORMAT_71CHN16 = 0x1211;
constexpr int32_t AL_FORMAT_71CHN32 = 0x1212;
constexpr int32_t AL_FORMAT_QUAD8_LOKI = 0x10004;
constexpr int32_t AL_FORMAT_QUAD16_LOKI = 0x10005;
constexpr int32_t AL_FORMAT_MONO_FLOAT32 = 0x10010;
constexpr int32_t AL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr int32_t AL_FORMAT_MONO_DOUBLE = 0x10012;
constexpr int32_t AL_FORMAT_STEREO_DOUBLE = 0x10013;

// Device queries.
constexpr int32_t ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr int32_t ALC_CAPTURE_SAMPLES = 0x312;
constexpr int32_t ALC_DEVICE_SPECIFIER = 0x1005;

// Bytes per sample and channels of a format; 0 for a value that is no format.
int32_t Format_BytesPerSample(int32_t format);
int32_t Format_ChannelCount(int32_t format);

struct MixContext;
class ALCdevice_struct;

// Error state: the code of the last failure, then 0.
int32_t alGetError();

// Sources.
void alGenSources(int32_t count, int32_t* names);
void alDeleteSources(int32_t count, const int32_t* names);
void alSourcef(int32_t source, int32_t parameter, float value);
void alSource3f(int32_t source, int32_t parameter, float x, float y, float z);
void alSourcei(int32_t source, int32_t parameter, int32_t value);
void alGetSourcef(int32_t source, int32_t parameter, float* value);
void alGetSourcei(int32_t source, int32_t parameter, int32_t* value);
void alSourcePlay(int32_t source);
void alSourcePause(int32_t source);
void alSourceStop(int32_t source);
void alSourceQueueBuffers(int32_t source, int32_t count, const int32_t* names);
void alSourceUnqueueBuffers(int32_t source, int32_t count, int32_t* names);
void alDistanceModel(int32_t model);

// Buffers. A buffer refers to the caller's samples, which must outlive it (or be handed over with
// VLOpenAL_SetBufferOwnsData).
void alGenBuffers(int32_t count, int32_t* names);
void alDeleteBuffers(int32_t count, const int32_t* names);
bool alIsBuffer(int32_t name);
void alBufferData(int32_t buffer, int32_t format, const void* data, int32_t size, int32_t frequency);
void alGetBufferi(int32_t buffer, int32_t parameter, int32_t* value);

// Listener.
void alListener3f(int32_t parameter, float x, float y, float z);
void alListenerf(int32_t parameter, float value);
void alListenerfv(int32_t parameter, const float* values);

// Extensions.
void VLOpenAL_SetSourceListenerMask(int32_t source, uint32_t mask);
void VLOpenAL_SetPlayListenerMask(uint32_t mask);
void VLOpenAL_SetBufferName(int32_t buffer, const char* text);
void VLOpenAL_SetBufferOwnsData(int32_t buffer);

// The audio tick's time (microseconds of Timing_Time), which alSourcePlay records as a source's play
// time. The audio tick sets it at the start of every tick.
void VLOpenAL_SetTickTime(int64_t microseconds);
int64_t VLOpenAL_TickTime();

// Devices and contexts.
ALCdevice_struct* alcOpenDevice(const char* name);
bool alcCloseDevice(ALCdevice_struct* device);
MixContext* alcCreateContext(ALCdevice_struct* device, const int32_t* attributes);
void alcDestroyContext(MixContext* context);
ALCdevice_struct* alcGetContextsDevice(MixContext* context);
MixContext* alcGetCurrentContext();
bool alcMakeContextCurrent(MixContext* context);
void alcGetIntegerv(ALCdevice_struct* device, int32_t parameter, int32_t size, int32_t* out);
const char* alcGetString(ALCdevice_struct* device, int32_t parameter);

// Capture devices (opened at 16000 Hz mono 16-bit whatever is asked).
ALCdevice_struct* alcCaptureOpenDevice(const char* name, uint32_t frequency, int32_t format, int32_t bufferSize);
bool alcCaptureCloseDevice(ALCdevice_struct* device);
void alcCaptureStart(ALCdevice_struct* device);
void alcCaptureStop(ALCdevice_struct* device);
void alcCaptureSamples(ALCdevice_struct* device, void* destination, int32_t samples);

// Start and stop of the whole mixer: one device, one context, made current.
bool VLOpenAL_Init(int* argumentCount, char** arguments);
bool VLOpenAL_Exit();
// The frame's mixer step: a device that mixes on the frames mixes what is due.
void VLOpenAL_Update();
// True when the started device mixes in the frames' step. Such a device calls the feeder on the
// main thread before each block it mixes, so that what would otherwise fill its sources from a
// thread of its own runs in step with the game's clock instead (null: none).
bool VLOpenAL_MixesOnFrames();
void VLOpenAL_SetFrameFeeder(void (*feeder)());
void VLOpenAL_RunFrameFeeder();

// Restores the module to its start-up state (no current context, not started, no error). Records
// made by earlier calls are the caller's to close.
void VLOpenAL_Reset();
