#pragma once

// A view of a document: told of every change with a hint of bits, and acts on its own bits only.
class CView {
public:
    virtual ~CView() = default;
    virtual void OnUpdate(int hint) = 0;
};
