#pragma once

namespace velmora {

// Lets freed large blocks (128 KiB and more) go back to the system at once.
// glibc's default raises that limit after the first large block is freed and
// then keeps freed memory at the top of each thread's heap: the media
// engine's decoding threads left about 10 MB in every heap they used, a step
// of resident memory each time a new one came into use over days of running.
// Call first thing in main.
void returnLargeBlocksToSystem();

} // namespace velmora
