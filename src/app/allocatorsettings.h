#ifndef ALLOCATORSETTINGS_H
#define ALLOCATORSETTINGS_H

// How the process's memory allocator is set, once, before any thread
// starts: by the program and by whatever measures it.
//
// A list of 100,000 rows holds over a million small texts, made on the
// loader's thread and freed on another once a reload replaces them. glibc
// keeps such chunks unmerged ("fast bins") and merges all of them on the
// loader's next larger request, at the start of the next load: about
// 100 ms before the first row comes. Without fast bins a chunk is merged as
// it is freed, off the window's and the loader's threads.
namespace AllocatorSettings {
void apply();
}

#endif // ALLOCATORSETTINGS_H
