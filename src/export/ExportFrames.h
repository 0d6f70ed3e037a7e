#pragma once

#include <string>

class Frame;

// The frames an export writes, asked for in order: the open animation's, or a file's read one at a
// time so that memory does not grow with the frame count.
class ExportFrames {
public:
    virtual ~ExportFrames() = default;
    virtual int Count() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Frame `index`, asked for as 0, 1, 2, ...; null when it cannot be had, Failure() then saying why.
    virtual const Frame* At(int index) = 0;
    virtual std::string Failure() const { return {}; }
    // Frame `index` when every frame is in memory, to be read from any thread while the export runs; null
    // for frames read one at a time.
    virtual const Frame* InMemory(int /*index*/) const { return nullptr; }
};
