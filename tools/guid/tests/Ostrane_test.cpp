// Tests of the GUID module: imported by Debian's interpreter, it answers GUID texts that Python's own
// uuid module accepts; embedded, its older initialisation name enters the module in sys.modules; a
// text that cannot be made raises the interpreter's memory error.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "outside/com/Rpc.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The interpreter's standard output and exit status for a script, with the module's folder on its
// path (and the sanitizer runtime preloaded where the module carries sanitizers).
std::pair<std::string, int> RunPython(const std::string& script) {
    const std::string folder = std::filesystem::path(PLUGIN_OSTRANE).parent_path().string();
    std::string command = "env PYTHONPATH='" + folder + "' ASAN_OPTIONS=detect_leaks=0";
    if (std::string(CORVANE_SANITIZER_RUNTIME).size() > 0)
        command += std::string(" LD_PRELOAD='") + CORVANE_SANITIZER_RUNTIME + "'";
    command += std::string(" ") + CORVANE_PYTHON3 + " -c '" + script + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    const int status = pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// 36 characters, lower-case hexadecimal digits with hyphens at 8, 13, 18 and 23.
bool IsGuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (hyphen ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

TEST(OstraneModule, TheInterpreterImportsItAndGetsNewGuidTexts) {
    // Two plain calls, one with positional arguments (ignored), each judged by uuid.UUID; then a
    // keyword argument, which the interpreter refuses.
    const auto [output, status] =
        RunPython("import Ostrane, uuid\n"
                  "for t in (Ostrane.Ostrane(), Ostrane.Ostrane(), Ostrane.Ostrane(\"x\", 3)):\n"
                  "    print(t, str(uuid.UUID(t)) == t)\n"
                  "try:\n"
                  "    Ostrane.Ostrane(x=1)\n"
                  "except TypeError:\n"
                  "    print(\"TypeError\")\n");
    ASSERT_EQ(status, 0) << output;
    std::istringstream lines(output);
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) {
        std::string text, accepted;
        lines >> text >> accepted;
        EXPECT_TRUE(IsGuidText(text)) << text;
        EXPECT_EQ(accepted, "True") << text;
        texts.push_back(text);
    }
    EXPECT_NE(texts[0], texts[1]);
    EXPECT_NE(texts[1], texts[2]);
    std::string last;
    lines >> last;
    EXPECT_EQ(last, "TypeError") << output;
}

TEST(OstraneModule, TheOlderInitialisationNameEntersTheModuleWhenEmbedded) {
    Py_Initialize();
    void* module = dlopen(PLUGIN_OSTRANE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "PyInit_Ostrane"), nullptr);
    auto init = reinterpret_cast<void (*)()>(dlsym(module, "initOstrane"));
    ASSERT_NE(init, nullptr);
    init();
    PyObject* entered = PyDict_GetItemString(PyImport_GetModuleDict(), "Ostrane"); // borrowed
    ASSERT_NE(entered, nullptr);

    PyObject* text = PyObject_CallMethod(entered, "Ostrane", nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(PyUnicode_Check(text));
    EXPECT_TRUE(IsGuidText(PyUnicode_AsUTF8(text)));
    Py_DECREF(text);

    // No text form: the interpreter's memory error, never an unset text.
    com::SetUuidTextFailureForTesting(true);
    PyObject* failed = PyObject_CallMethod(entered, "Ostrane", nullptr);
    com::SetUuidTextFailureForTesting(false);
    EXPECT_EQ(failed, nullptr);
    EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_MemoryError));
    PyErr_Clear();
    EXPECT_EQ(Py_FinalizeEx(), 0);
}

} // namespace
