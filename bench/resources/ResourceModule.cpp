// A module that carries only the resource table of the resource look-up benchmark.
extern "C" int resource_lookup_bench_module() {
    return 1;
}
