// D3D9Backend's shaders on a recording device: binding, named constants
// routed through each program's constant table, and loading .shd files.
#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>

#include "backend_fixture.h"
#include "support/file_bytes.h"
#include "util/math3d.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Builds shader records by hand, so a test can choose which programs and constant tables exist
// without compiling anything. The flags in tablesDestroyed are written through pointers held by
// the tables; TearDown releases the backend while the fixture, and so the array, still exists.
class ShaderTest : public BackendTest {
 protected:
  // A shader record with device programs and, where names are given,
  // constant tables declaring them (none: an assembled program).
  ShaderHandle addShader(bool vertex, const std::set<std::string>* vertexNames, bool pixel,
                         const std::set<std::string>* pixelNames) {
    static const DWORD code[4] = {};
    ShaderRecord record;
    record.inUse = true;
    if (vertex) {
      IDirect3DVertexShader9* shader = nullptr;
      device.CreateVertexShader(code, &shader);
      record.vertexShader = shader;
    }
    if (pixel) {
      IDirect3DPixelShader9* shader = nullptr;
      device.CreatePixelShader(code, &shader);
      record.pixelShader = shader;
    }
    // Tables are attached independently of the programs, which lets a test build a stage with a
    // program but no table, or a table but no program.
    if (vertexNames) record.vertexConstants = table("vtab", *vertexNames);
    if (pixelNames) record.pixelConstants = table("ptab", *pixelNames);
    ShaderHandle handle = backend->insertShader(record);
    device.take();
    return handle;
  }
  // Each table gets the next flag in order of creation, vertex before pixel within one shader. The
  // array has eight flags, so a test may create at most eight tables. The backend releases the
  // table along with its record.
  RecordingConstantTable* table(const char* name, const std::set<std::string>& names) {
    auto* t = new RecordingConstantTable(device, name, names);
    t->destroyed = &tablesDestroyed[tableCount++];
    return t;
  }
  // Makes the shader current by way of the pending state and apply(), then discards the recorded
  // calls, so the constant tests start from an empty list.
  void bind(ShaderHandle handle) {
    backend->pendingShader = handle;
    backend->apply();
    device.take();
  }
  bool tablesDestroyed[8] = {};
  int tableCount = 0;
};

TEST_F(ShaderTest, BindingSetsBothStagesOnceAndMinusOneUnbinds) {
  const std::set<std::string> names = {"time"};
  ShaderHandle both = addShader(true, &names, true, &names);
  ShaderHandle vertexOnly = addShader(true, &names, false, nullptr);
  backend->bindShader(both);
  // The device numbers programs of both kinds in one sequence: vs1 and ps2 belong to the first
  // shader, vs3 to the second.
  EXPECT_THAT(device.take(), ElementsAre("SetVertexShader(vs1)", "SetPixelShader(ps2)"));
  backend->bindShader(both);
  EXPECT_THAT(device.take(), IsEmpty());
  // A shader without a pixel program must set that stage to null, or ps2 would stay bound beside
  // vs3.
  backend->bindShader(vertexOnly);
  EXPECT_THAT(device.take(), ElementsAre("SetVertexShader(vs3)", "SetPixelShader(null)"));
  backend->bindShader(SHADER_NONE);
  EXPECT_THAT(device.take(), ElementsAre("SetVertexShader(null)", "SetPixelShader(null)"));
}

TEST_F(ShaderTest, ConstantsReachEveryProgramThatDeclaresThem) {
  const std::set<std::string> vertexNames = {"lightPos", "view_proj_matrix", "offset"};
  const std::set<std::string> pixelNames = {"lightPos", "scale"};
  ShaderHandle shader = addShader(true, &vertexNames, true, &pixelNames);

  backend->setShaderConstant1f("scale", 2.0f);  // nothing bound yet
  EXPECT_THAT(device.take(), IsEmpty());

  bind(shader);
  // Both programs declare lightPos, so one request becomes two calls, vertex table first. The
  // missing fourth component is filled with 1.
  backend->setShaderConstant3f("lightPos", Vector3{1, 2, 3});
  EXPECT_THAT(device.take(),
              ElementsAre("SetVector(vtab,device,lightPos,1,2,3,1)", "SetVector(ptab,device,lightPos,1,2,3,1)"));
  // A single float is copied to all four components, and only the pixel table declares this name.
  backend->setShaderConstant1f("scale", 0.5f);
  EXPECT_THAT(device.take(), ElementsAre("SetVector(ptab,device,scale,0.5,0.5,0.5,0.5)"));
  // Two floats are filled up with 0 and 1, so (7, 8) arrives as (7, 8, 0, 1).
  backend->setShaderConstant2f("offset", Vector2{7, 8});
  EXPECT_THAT(device.take(), ElementsAre("SetVector(vtab,device,offset,7,8,0,1)"));
  backend->setShaderConstant4f("offset", Vector4{1, 2, 3, 4});
  EXPECT_THAT(device.take(), ElementsAre("SetVector(vtab,device,offset,1,2,3,4)"));
  Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  backend->setShaderConstant4x4f("view_proj_matrix", m);
  EXPECT_THAT(device.take(),
              ElementsAre("SetMatrix(vtab,device,view_proj_matrix,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)"));
  // A name that neither table declares is skipped without a device call, for vectors and matrices
  // alike.
  backend->setShaderConstant1f("undeclared", 1.0f);
  backend->setShaderConstant4x4f("undeclared", m);
  EXPECT_THAT(device.take(), IsEmpty());

  bind(SHADER_NONE);
  backend->setShaderConstant3f("lightPos", Vector3{1, 2, 3});
  EXPECT_THAT(device.take(), IsEmpty());
}

TEST_F(ShaderTest, AssembledProgramsAndAbsentProgramsGetNoConstants) {
  const std::set<std::string> names = {"scale"};
  // Vertex program assembled (no table); pixel table without a program.
  ShaderHandle shader = addShader(true, nullptr, false, &names);
  bind(shader);
  // A constant needs a program and a table on the same stage. Here the vertex stage has only the
  // program and the pixel stage only the table, so nothing is sent even though the name is
  // declared.
  backend->setShaderConstant1f("scale", 1.0f);
  EXPECT_THAT(device.take(), IsEmpty());
}

TEST_F(ShaderTest, ReleaseAllReleasesProgramsAndTables) {
  const std::set<std::string> names = {"scale"};
  addShader(true, &names, true, &names);
  addShader(false, nullptr, true, &names);
  backend->releaseAll();
  EXPECT_TRUE(device.liveObjects().empty());
  // The first shader brought two tables and the second one, which makes three flags. TearDown
  // calls releaseAll again, so a second release must do no harm.
  EXPECT_TRUE(tablesDestroyed[0] && tablesDestroyed[1] && tablesDestroyed[2]);
  EXPECT_EQ(backend->findShader(0), nullptr);
}

// Binary mode keeps each newline a single byte on Windows too, so the file holds exactly the given
// text up to its terminator.
void writeText(const std::string& path, const char* text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs(text, file);
  std::fclose(file);
}

TEST_F(BackendTest, LoadShaderReportsAFileItCannotOpen) {
  EXPECT_EQ(backend->loadShader("no-such-dir/missing.shd"), SHADER_NONE);
  // The message also gives the path resolved against the working folder, so the expected text has
  // to be built from the folder the test runs in.
  std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(lastLoggedError(), "Couldn't load \"no-such-dir/missing.shd\": no such file (looked for " + here +
                                   "/no-such-dir/missing.shd; working folder " + here + ")");
  EXPECT_EQ(backend->getShaderCount(), 0u);
}

TEST_F(BackendTest, FileWithoutMarkersIsAShaderWithoutPrograms) {
  std::string path = testFilePath(".shd");
  writeText(path, "no sections at all");
  ShaderHandle handle = backend->loadShader(path.c_str());
  std::remove(path.c_str());
  // Missing markers are no error: the record takes the first slot with both programs null, and
  // binding it sets both stages to null.
  ASSERT_EQ(handle, 0);
  ShaderRecord* record = backend->findShader(handle);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->vertexShader, nullptr);
  EXPECT_EQ(record->pixelShader, nullptr);
  backend->bindShader(handle);
  EXPECT_THAT(device.take(), ElementsAre("SetVertexShader(null)", "SetPixelShader(null)"));
}

// These two must really compile, since the section tests below pass them through the real load
// path.
constexpr char kVertexProgram[] =
    "float4x4 view_proj_matrix;\n"
    "float4 main(float4 position : POSITION) : POSITION { return mul(view_proj_matrix, position); }\n";
constexpr char kPixelProgram[] =
    "float4 tint;\n"
    "float4 main() : COLOR { return tint; }\n";

// Path of the last file loadShaderText wrote, kept so that tests can look for it in the logged
// message after the file is gone.
std::string lastShaderPath;

// Writes the text to a file, loads it and deletes the file before returning, whether or not the
// load succeeded.
ShaderHandle loadShaderText(RenderBackend& backend, const std::string& text) {
  std::string path = lastShaderPath = testFilePath(".shd");
  writeText(path, text.c_str());
  ShaderHandle handle = backend.loadShader(path.c_str());
  std::remove(path.c_str());
  return handle;
}

TEST_F(BackendTest, SectionsBecomeTheProgramsTheyHold) {
  const std::string vs = kVertexProgram, ps = kPixelProgram;
  struct Case {
    const char* name;
    std::string file;
    bool vertex, pixel;
  };
  const Case cases[] = {
      {"vertex only", "[Vertex shader]\n" + vs, true, false},
      {"pixel only", "header\n[Fragment shader]\n" + ps, false, true},
      {"both", "[Vertex shader]\n" + vs + "[Fragment shader]\n" + ps, true, true},
      // The pixel text ends where the vertex marker begins, or it would not
      // compile.
      {"reversed", "[Fragment shader]\n" + ps + "[Vertex shader]\n" + vs, true, true},
  };
  for (const Case& c : cases) {
    ShaderHandle handle = loadShaderText(*backend, c.file);
    ASSERT_NE(handle, SHADER_NONE) << c.name << ": " << lastLoggedError();
    ShaderRecord* record = backend->findShader(handle);
    EXPECT_EQ(record->vertexShader != nullptr, c.vertex) << c.name;
    EXPECT_EQ(record->vertexConstants != nullptr, c.vertex) << c.name;
    EXPECT_EQ(record->pixelShader != nullptr, c.pixel) << c.name;
    EXPECT_EQ(record->pixelConstants != nullptr, c.pixel) << c.name;
    // Removing each shader here lets the check after the loop show that removeShader released the
    // programs of all four cases.
    backend->removeShader(handle);
  }
  EXPECT_TRUE(device.liveObjects().empty());
}

TEST_F(BackendTest, FailedPixelProgramFailsTheShaderAndKeepsNothing) {
  unsigned before = errorLog.getCount();
  ShaderHandle handle = loadShaderText(*backend,
                                       std::string("[Vertex shader]\n") + kVertexProgram +
                                           "[Fragment shader]\nfloat4 main() : COLOR { return oops; }\n");
  EXPECT_EQ(handle, SHADER_NONE);
  // More than one new entry is required: the compiler's own message and, after it, the one that
  // names the file.
  EXPECT_GT(errorLog.getCount(), before + 1) << "the compiler's message is logged";
  // rfind with start position 0 is a test for a prefix; what follows the opening parenthesis is
  // not compared.
  EXPECT_EQ(lastLoggedError().rfind("Couldn't load \"" + lastShaderPath + "\": not a valid shader file (", 0),
            0u)
      << "the file is named after the compiler's message: " << lastLoggedError();
  EXPECT_EQ(device.callsTo("CreateVertexShader").size(), 1u);
  EXPECT_TRUE(device.callsTo("CreatePixelShader").empty());
  EXPECT_TRUE(device.liveObjects().empty()) << "the vertex program built first is released";
  EXPECT_EQ(backend->getShaderCount(), 0u);
}

TEST_F(BackendTest, FailedVertexProgramStopsBeforeThePixelProgram) {
  ShaderHandle handle = loadShaderText(
      *backend, std::string("[Vertex shader]\nnot a program\n[Fragment shader]\n") + kPixelProgram);
  // The pixel section is valid, so the absence of a CreatePixelShader call shows that loading ends
  // at the first failing program.
  EXPECT_EQ(handle, SHADER_NONE);
  EXPECT_TRUE(device.callsTo("CreateVertexShader").empty());
  EXPECT_TRUE(device.callsTo("CreatePixelShader").empty());
}

// The choice between assembler and compiler looks at the text of the section, comments included. A
// mention of vs.2.0 in a comment therefore sends valid high-level code to the assembler, which
// rejects it.
TEST_F(BackendTest, VersionTokenInAHighLevelCommentChoosesTheAssembler) {
  unsigned before = errorLog.getCount();
  ShaderHandle handle = loadShaderText(*backend, std::string("[Vertex shader]\n// once written for vs.2.0\n") +
                                                     kVertexProgram);
  EXPECT_EQ(handle, SHADER_NONE);
  EXPECT_TRUE(device.callsTo("CreateVertexShader").empty());
  EXPECT_GT(errorLog.getCount(), before) << "the assembler's message is logged";
}

TEST_F(BackendTest, DeviceRefusingAProgramIsReported) {
  device.refuse = {"CreateVertexShader"};
  EXPECT_EQ(loadShaderText(*backend, std::string("[Vertex shader]\n") + kVertexProgram), SHADER_NONE);
  // Two entries must exist before the index getCount() - 2 is used, as the count is unsigned and
  // would wrap. The device failure is logged first, the file's name last.
  ASSERT_GE(errorLog.getCount(), 2u);
  EXPECT_STREQ(errorLog[errorLog.getCount() - 2], "Couldn't create vertex shader");
  EXPECT_EQ(lastLoggedError().rfind("Couldn't load \"" + lastShaderPath + "\": ", 0), 0u) << lastLoggedError();
  EXPECT_TRUE(device.liveObjects().empty());
}

}  // namespace
