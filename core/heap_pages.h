// The heap's pages: asking the system for large pages where it gives them on request.
#pragma once

// Lets the heap grow in large pages where the system gives them on request: the heap is grown
// once by a few tens of megabytes of address space, that span is marked for large pages and
// handed back to the heap unused, and blocks up to that size come from the heap rather than from
// mappings of their own. A large circuit's records then fill 2 MB pages instead of faulting in
// every 4 KB page on its first use, which on a virtual machine costs more than building them.
// Only address space is taken: memory becomes resident as it is used. Called once, at the start
// of the program; does nothing where the heap cannot be prepared.
void PrepareHeapForLargePages();
