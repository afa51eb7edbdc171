// htslib 1.16 gives up on a BGZF stream whose final flush fails (disk full,
// I/O error) without freeing it: bgzf_close returns early and the stream's
// buffers stay allocated. The writer tests provoke exactly that failure on
// purpose, so a sanitizer build of these tests would report those buffers.
// These hooks are only read by the sanitizers; other builds ignore them.
// htslib is built without frame pointers, so the full unwinder is needed to
// see that the buffers were allocated by the writer.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

// The second entry covers the same failure on htslib's compression threads
// (the only threads these tests run).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:Zorvik::BAM::internal::BamWriterPrivate::BamWriterPrivate\n"
           "leak:start_thread\n";
}
