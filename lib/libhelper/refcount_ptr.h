// A heap-allocated holder of one object, with a count that any thread may change.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

namespace tesmar {

template <class Pointee>
class refcount_ptr_base {
public:
    virtual ~refcount_ptr_base() = default;
    virtual int32_t AddRef() = 0;
    virtual void Release() = 0;
    virtual Pointee* get_pointee() const = 0;
};

template <class Pointee>
class refcount_ptr final : public refcount_ptr_base<Pointee> {
public:
    explicit refcount_ptr(std::unique_ptr<Pointee> object) : pointee(std::move(object)) {}

    int32_t AddRef() override { return ++refs; }

    void Release() override
    {
        if (--refs == 0)
            delete this;
    }

    Pointee* get_pointee() const override { return pointee.get(); }

private:
    std::atomic<int32_t> refs = 1;
    std::unique_ptr<Pointee> pointee;
};

struct releaseHolder {
    void operator()(auto* holder) const { holder->Release(); }
};

// One reference on a holder. Null where the holder could not be allocated, which counts as an empty one.
template <class Pointee>
using holder_ref = std::unique_ptr<refcount_ptr_base<Pointee>, releaseHolder>;

template <class Pointee>
holder_ref<Pointee> makeHolder(std::unique_ptr<Pointee> object = nullptr)
{
    return holder_ref<Pointee>(new (std::nothrow) refcount_ptr<Pointee>(std::move(object)));
}

template <class Pointee>
holder_ref<Pointee> shareHolder(const holder_ref<Pointee>& holder)
{
    if (holder)
        holder->AddRef();
    return holder_ref<Pointee>(holder.get());
}

template <class Pointee>
Pointee* pointeeOf(const holder_ref<Pointee>& holder)
{
    return holder ? holder->get_pointee() : nullptr;
}

} // namespace tesmar
