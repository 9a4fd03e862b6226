// Ostrane: the scripting language's GUID module. One function, Ostrane.Ostrane(...), which ignores its
// positional arguments and answers a new GUID in the RPC text form (36 lower-case characters, hyphens
// at 8, 13, 18 and 23). The interpreter calls PyInit_Ostrane on import; initOstrane, the module's
// older initialisation name, makes the same module and enters it under "Ostrane" in sys.modules.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "outside/com/Rpc.h"

#include <cstring>

namespace {

PyObject* NewGuidText(PyObject* /*self*/, PyObject* /*arguments*/) {
    com::UUID uuid;
    // The status is not examined: a GUID unique only on this computer is as good as any here.
    (void)com::UuidCreate(&uuid);
    char* rpcText = nullptr;
    if (com::UuidToStringA(&uuid, &rpcText) != com::kRpcSOk || rpcText == nullptr) return PyErr_NoMemory();
    char buffer[100];
    std::strncpy(buffer, rpcText, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    com::RpcStringFreeA(&rpcText);
    // Null with the interpreter's error set when the string cannot be made.
    return PyUnicode_FromString(buffer);
}

PyMethodDef gMethods[] = {
    {"Ostrane", &NewGuidText, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef gModule = {
    PyModuleDef_HEAD_INIT, "Ostrane", nullptr, -1, gMethods, nullptr, nullptr, nullptr, nullptr,
};

} // namespace

// PyMODINIT_FUNC declares the name extern "C" and exported.
PyMODINIT_FUNC PyInit_Ostrane() {
    return PyModule_Create(&gModule);
}

// Makes the module and enters it in sys.modules, for an interpreter that calls the older name
// itself after Py_Initialize. Does nothing without an initialised interpreter; an error the
// interpreter raised on the way is left set for the caller.
extern "C" __attribute__((visibility("default"))) void initOstrane() {
    if (!Py_IsInitialized()) return;
    PyObject* module = PyModule_Create(&gModule);
    if (module == nullptr) return;
    PyDict_SetItemString(PyImport_GetModuleDict(), "Ostrane", module);
    Py_DECREF(module);
}
