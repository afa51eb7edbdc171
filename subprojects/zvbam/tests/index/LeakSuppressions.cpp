// htslib 1.16 keeps the error of a failed seek in the file handle, and
// bgzf_close then gives up before freeing the BGZF stream: its buffers stay
// allocated. The indexed reader tests provoke such a seek on purpose, so a
// sanitizer build of these tests would report those buffers. Only what is
// allocated while a reader opens its file is covered; the reader always
// closes that file. These hooks are only read by the sanitizers; other
// builds ignore them. htslib is built without frame pointers, so the full
// unwinder is needed to see that the buffers were allocated by the reader.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:Zorvik::BAM::internal::BamReaderPrivate::BamReaderPrivate\n";
}
