// Under LeakSanitizer the JVM started by --java reports its own process-long
// allocations as leaks; ours are still reported.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libzip.so\n";
}
