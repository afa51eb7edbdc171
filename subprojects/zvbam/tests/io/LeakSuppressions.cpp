// htslib 1.16 gives up on a BGZF stream whose final flush fails (disk full,
// I/O error) without freeing it: bgzf_close returns early and the stream's
// buffers stay allocated. The writer tests provoke exactly that failure on
// purpose, so a sanitizer build of these tests would report those buffers.
// This hook is only read by LeakSanitizer; other builds ignore it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:Zorvik::BAM::internal::BamWriterPrivate::BamWriterPrivate\n";
}
