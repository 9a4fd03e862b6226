// A module that carries only the resource table of the Resource Manager's tests.
extern "C" int toolbox_test_resource_module() {
    return 1;
}
