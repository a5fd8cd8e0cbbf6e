// The exception classes of the system. Each failure carries the system's own message text and is
// caught at the boundary of its unit of work (one chunk, one shader slot, one material, one panel).
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stream ended before the bytes asked for.
class EReadError : public Exception {
public:
    EReadError() : Exception("Stream read error") {}
    using Exception::Exception;
};

// A file could not be opened or read.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// A shader parameter type that a library file may not hold.
class EParamTypeError : public Exception {
public:
    using Exception::Exception;
};

// A host call that reported failure.
class EHostFailure : public Exception {
public:
    using Exception::Exception;
};

// A silent abort: ends the unit of work without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    using Exception::Exception;
};

// The settings file could not be written.
class ESettingsFileError : public Exception {
public:
    using Exception::Exception;
};
