#pragma once
// An allocator for the passing arrays that worker threads fill and other
// threads free (a redraw's recorded vertices): an array of a page-sized
// room or more gets pages of its own from the system and gives them back
// when freed. Through malloc, a large array made on a worker lands in that
// thread's heap arena once the heap has raised its threshold for mapping
// large blocks, and the arena keeps the pages taken after the array is
// freed (tens of bytes an entity of a large drawing).

#include <sys/mman.h>

#include <cstddef>
#include <new>

template <class T> class TPageAllocator {
public:
    using value_type = T;
    // Below this, the heap serves.
    static constexpr size_t MappedBytes = 64 * 1024;

    TPageAllocator() noexcept = default;
    template <class U> TPageAllocator(const TPageAllocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        if (n > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
        if (bytes < MappedBytes)
            return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
        void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(pages);
    }

    void deallocate(T* p, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < MappedBytes)
            ::operator delete(p, std::align_val_t{alignof(T)});
        else
            munmap(p, bytes);
    }

    template <class U> bool operator==(const TPageAllocator<U>&) const noexcept { return true; }
};
