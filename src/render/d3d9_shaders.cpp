// D3D9Backend's shaders: each program of a .shd file assembled or compiled,
// made a device program, bound, and fed named constants through the
// compiled program's constant table.
#include <cstring>

#include "framework/error_log.h"
#include "platform/d3dx9/d3dx9.h"
#include "render/d3d9_backend.h"
#include "render/shader_file.h"
#include "util/math3d.h"
#include "util/text_buffer.h"

namespace {

// The message text of an error buffer, bounded by the buffer's size.
void logBufferText(ID3DXBuffer* errors) {
  if (errors == nullptr) return;
  const char* text = static_cast<const char*>(errors->GetBufferPointer());
  if (text == nullptr) return;
  size_t size = errors->GetBufferSize();
  TextBuffer message(text, static_cast<unsigned>(strnlen(text, size)));
  logError(message.getData());
}

// Assembles or compiles one program; a compiled one with `define` (if not
// null) defined as 1 (assembly has no macros). On success returns its code
// (the caller releases it) and, for a compiled program, its constant table.
ID3DXBuffer* buildProgram(IDirect3DDevice9* device, const char* text, bool pixelProgram, const char* define,
                          ID3DXConstantTable** constants) {
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  UINT length = static_cast<UINT>(std::strlen(text));
  HRESULT result;
  if (isAssemblyProgram(text, pixelProgram)) {
    result = D3DXAssembleShader(text, length, nullptr, nullptr, D3DXSHADER_DEBUG, &code, &errors);
  } else {
    const char* profile = pixelProgram ? D3DXGetPixelShaderProfile(device) : D3DXGetVertexShaderProfile(device);
    const D3DXMACRO macros[] = {{define, "1"}, {nullptr, nullptr}};
    const D3DXMACRO* defines = define != nullptr ? macros : nullptr;
    result = D3DXCompileShader(text, length, defines, nullptr, "main", profile, D3DXSHADER_DEBUG, &code, &errors,
                               constants);
  }
  if (FAILED(result)) {
    logBufferText(errors);
    if (code != nullptr) code->Release();
    code = nullptr;
    if (*constants != nullptr) (*constants)->Release();
    *constants = nullptr;
  }
  if (errors != nullptr) errors->Release();
  return code;
}

// Builds one program of a record into its two slots; false when there is
// no program, after logging why.
template <typename Shader, typename Create>
bool buildStage(IDirect3DDevice9* device, const char* text, bool pixelProgram, const char* define, Create create,
                void*& shaderSlot, void*& constantsSlot) {
  ID3DXConstantTable* constants = nullptr;
  ID3DXBuffer* code = buildProgram(device, text, pixelProgram, define, &constants);
  Shader* shader = nullptr;
  if (code != nullptr) {
    create(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    code->Release();
    if (shader == nullptr)
      logError(pixelProgram ? "Couldn't create pixel shader" : "Couldn't create vertex shader");
  }
  shaderSlot = shader;
  constantsSlot = constants;
  return shader != nullptr;
}

}  // namespace

bool D3D9Backend::createShader(ShaderRecord& record, const char* vertexText, const char* pixelText,
                               const char* define) {
  record = ShaderRecord();
  record.inUse = true;
  auto createVertex = [this](const DWORD* code, IDirect3DVertexShader9** shader) {
    device->CreateVertexShader(code, shader);
  };
  auto createPixel = [this](const DWORD* code, IDirect3DPixelShader9** shader) {
    device->CreatePixelShader(code, shader);
  };
  // A failed vertex program stops the file; a failed pixel program fails
  // the whole shader. Nothing of a failed shader stays on the device.
  if ((vertexText != nullptr &&
       !buildStage<IDirect3DVertexShader9>(device, vertexText, false, define, createVertex, record.vertexShader,
                                           record.vertexConstants)) ||
      (pixelText != nullptr && !buildStage<IDirect3DPixelShader9>(device, pixelText, true, define, createPixel,
                                                                  record.pixelShader, record.pixelConstants))) {
    releaseShader(record);
    return false;
  }
  return true;
}

void D3D9Backend::releaseShader(ShaderRecord& record) {
  if (record.vertexShader != nullptr) static_cast<IDirect3DVertexShader9*>(record.vertexShader)->Release();
  if (record.vertexConstants != nullptr) static_cast<ID3DXConstantTable*>(record.vertexConstants)->Release();
  if (record.pixelShader != nullptr) static_cast<IDirect3DPixelShader9*>(record.pixelShader)->Release();
  if (record.pixelConstants != nullptr) static_cast<ID3DXConstantTable*>(record.pixelConstants)->Release();
  record.vertexShader = record.pixelShader = nullptr;
  record.vertexConstants = record.pixelConstants = nullptr;
}

void D3D9Backend::bindShader(ShaderHandle handle) {
  if (handle == currentShader) return;
  ShaderRecord* record = findShader(handle);
  device->SetVertexShader(record ? static_cast<IDirect3DVertexShader9*>(record->vertexShader) : nullptr);
  device->SetPixelShader(record ? static_cast<IDirect3DPixelShader9*>(record->pixelShader) : nullptr);
  currentShader = handle;
}

namespace {

// Calls set(table, handle) for each program of the bound shader that has a
// constant table declaring name.
template <typename Set>
void forEachDeclaringProgram(ShaderRecord* record, const char* name, Set set) {
  if (record == nullptr) return;
  void* programs[2][2] = {{record->vertexShader, record->vertexConstants},
                          {record->pixelShader, record->pixelConstants}};
  for (auto& program : programs) {
    if (program[0] == nullptr || program[1] == nullptr) continue;
    auto* table = static_cast<ID3DXConstantTable*>(program[1]);
    D3DXHANDLE handle = table->GetConstantByName(nullptr, name);
    if (handle != nullptr) set(table, handle);
  }
}

}  // namespace

void D3D9Backend::setShaderConstant1f(const char* name, float value) {
  setShaderConstant4f(name, Vector4{value, value, value, value});
}

void D3D9Backend::setShaderConstant2f(const char* name, const Vector2& value) {
  setShaderConstant4f(name, Vector4{value.x, value.y, 0.0f, 1.0f});
}

void D3D9Backend::setShaderConstant3f(const char* name, const Vector3& value) {
  setShaderConstant4f(name, Vector4{value.x, value.y, value.z, 1.0f});
}

void D3D9Backend::setShaderConstant4f(const char* name, const Vector4& value) {
  if (currentShader == SHADER_NONE) return;
  D3DXVECTOR4 vector(value.x, value.y, value.z, value.w);
  forEachDeclaringProgram(findShader(currentShader), name, [&](ID3DXConstantTable* table, D3DXHANDLE handle) {
    table->SetVector(device, handle, &vector);
  });
}

void D3D9Backend::setShaderConstant4x4f(const char* name, const Matrix4& value) {
  if (currentShader == SHADER_NONE) return;
  D3DXMATRIX matrix(value.m);  // in storage order
  forEachDeclaringProgram(findShader(currentShader), name, [&](ID3DXConstantTable* table, D3DXHANDLE handle) {
    table->SetMatrix(device, handle, &matrix);
  });
}
