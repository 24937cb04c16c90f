// The base of the device classes: construction ends with Initialize and
// destruction runs Release. A class calls its own two from its constructor
// and destructor, so each level of a class tree sets up and tears down what
// it owns.
#pragma once

namespace tallix {

class IComponent {
  public:
    virtual ~IComponent() = default;
    virtual void Initialize() = 0;
    virtual void Release() = 0;
};

// Deletes a component and forgets the pointer.
template <class T> void FoSafeDeleteObject(T *&p)
{
    delete p;
    p = nullptr;
}

class IPeripheralDevice {
  public:
    virtual ~IPeripheralDevice() = default;
    virtual bool Open() = 0;
};

class IInterruptServiceThread {
  public:
    virtual ~IInterruptServiceThread() = default;
    virtual bool StartService(int priority, unsigned char createThread) = 0;
    virtual void StopService() = 0;
    virtual bool ServiceOption(unsigned char option) = 0;
};

} // namespace tallix
