// The SQLite ODBC driver keeps a small record of every connection it made and never frees it
// (a C program that only connects and disconnects shows the same). The driver is built without
// frame pointers, so the stack reaches its frames only with the slow unwinder.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libsqlite3odbc.so\n";
}
