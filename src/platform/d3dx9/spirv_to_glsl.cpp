/*
 * Translates SPIR-V into GLSL 4.50 through SPIRV-Cross and fills the constant table that goes with
 * it. spirvToGlsl() parses and reflects the program, then lets ContractPass rename and decorate
 * the reflected variables before the GLSL is generated from them. What names and decorations
 * cannot express is collected in GlslFixups and applied to the finished text, so the names chosen
 * in the pass tie both halves together. The first failure ends the translation, and out is written
 * only on success.
 */
#include "platform/d3dx9/spirv_to_glsl.h"

#include <spirv_cross_c.h>

#include <map>
#include <set>

#include "platform/d3d9/shader_blob.h"
#include "platform/d3dx9/glsl_fixups.h"
#include "platform/d3dx9/semantics.h"

namespace d3dx9 {
namespace {

constexpr UINT kSamplerUnits = 16;

// Owns the SPIRV-Cross context, and with it the IR, compiler, resource lists and strings obtained
// from it: they are freed when the context is destroyed. Copying is deleted because two owners
// would destroy one context twice.
class CrossContext {
 public:
  CrossContext() {
    if (spvc_context_create(&context_) != SPVC_SUCCESS) context_ = nullptr;
  }
  ~CrossContext() {
    if (context_ != nullptr) spvc_context_destroy(context_);
  }
  CrossContext(const CrossContext&) = delete;
  CrossContext& operator=(const CrossContext&) = delete;
  spvc_context get() const { return context_; }

 private:
  spvc_context context_ = nullptr;
};

// One pass over the reflected program, collecting the constant table and
// the edits that the contract needs.
class ContractPass {
 public:
  // The pass keeps references to the register map and the error text, so both must outlive it. One
  // object serves one program, because the sets of semantics already seen are not cleared between
  // runs.
  ContractPass(spvc_compiler compiler, const ShaderProfile& profile,
               const std::map<std::string, UINT>& explicitRegisters, std::string& errors)
      : compiler_(compiler),
        profile_(profile),
        explicitRegisters_(explicitRegisters),
        errors_(errors),
        vertex_(profile.stage == shader_blob::kStageVertex) {}

  bool run(spvc_resources resources, ConstantTableData& table, GlslFixups& fixups);

 private:
  bool fail(const std::string& message) {
    errors_ += "error: " + message + "\n";
    return false;
  }
  // count is zeroed and items starts as null, so a failed query reads as an empty list. The array
  // belongs to SPIRV-Cross and must not be freed here.
  const spvc_reflected_resource* list(spvc_resources resources, spvc_resource_type type, size_t& count) {
    const spvc_reflected_resource* items = nullptr;
    count = 0;
    spvc_resources_get_resource_list_for_type(resources, type, &items, &count);
    return items;
  }
  bool layoutGlobals(const spvc_reflected_resource& block, ConstantTableData& table);
  bool bindSampler(const spvc_reflected_resource& sampler, ConstantTableData& table);
  bool mapInput(const spvc_reflected_resource& input, GlslFixups& fixups);
  bool mapOutput(const spvc_reflected_resource& output, GlslFixups& fixups);
  // Float scalar or vector width of an interface variable, or 0.
  int interfaceComponents(const spvc_reflected_resource& variable);
  bool readSemantic(const spvc_reflected_resource& variable, const char* what, Semantic& out);
  // An input or output ("what"): its semantic, the semantic's key (name and
  // index, once per direction) and its float width; false for a variable
  // without a semantic, a repeated key or a type that is not float.
  bool readInterface(const spvc_reflected_resource& variable, const char* what, std::set<std::string>& seen,
                     Semantic& semantic, std::string& key, int& components);

  spvc_compiler compiler_;
  ShaderProfile profile_;
  const std::map<std::string, UINT>& explicitRegisters_;
  std::string& errors_;
  bool vertex_;
  std::set<std::string> seenInputs_;
  std::set<std::string> seenOutputs_;

 public:
  // Set by mapOutput() and read by spirvToGlsl() after run(), to tell whether a vertex program has
  // a position.
  bool writesPosition = false;
};

// Places the global float constants in registers in three steps: it describes each member, assigns
// registers, and writes the resulting offsets back as decorations for the GLSL generator.
// globals[k] stays member k throughout, which the last loop depends on.
bool ContractPass::layoutGlobals(const spvc_reflected_resource& block, ConstantTableData& table) {
  const std::string blockName = block.name != nullptr ? block.name : "";
  // glslang gathers loose globals in a block called $Global; a cbuffer that the program declares
  // under its own name is refused.
  if (blockName != "$Global") return fail("constant buffer '" + blockName + "' is not supported");
  spvc_type type = spvc_compiler_get_type_handle(compiler_, block.base_type_id);
  const unsigned memberCount = spvc_type_get_num_member_types(type);
  const UINT limit = vertex_ ? shader_blob::kVertexConstantRegisters : shader_blob::kPixelConstantRegisters;

  std::vector<ConstantInfo> globals;
  for (unsigned k = 0; k < memberCount; ++k) {
    const spvc_type_id memberTypeId = spvc_type_get_member_type(type, k);
    spvc_type memberType = spvc_compiler_get_type_handle(compiler_, memberTypeId);
    const char* rawName = spvc_compiler_get_member_name(compiler_, block.base_type_id, k);
    ConstantInfo info;
    info.name = rawName != nullptr ? rawName : "";
    if (spvc_type_get_basetype(memberType) != SPVC_BASETYPE_FP32) {
      return fail("global '" + info.name + "': only float constants are supported");
    }
    const unsigned dims = spvc_type_get_num_array_dimensions(memberType);
    if (dims > 1) return fail("global '" + info.name + "': arrays of arrays are not supported");
    info.elements = dims == 1 ? spvc_type_get_array_dimension(memberType, 0) : 1;
    const unsigned vecSize = spvc_type_get_vector_size(memberType);
    const unsigned columns = spvc_type_get_columns(memberType);
    // A float4x3 arrives as 4 columns of 3-vectors, so rows becomes 4 and columns 3.
    if (columns > 1) {
      // The front end stores an HLSL RxC matrix as a GLSL matrix of R
      // columns of C-vectors; RowMajor there is HLSL's column_major.
      info.rows = columns;
      info.columns = vecSize;
      info.parameterClass = spvc_compiler_has_member_decoration(compiler_, block.base_type_id, k,
                                                                SpvDecorationRowMajor)
                                ? D3DXPC_MATRIX_COLUMNS
                                : D3DXPC_MATRIX_ROWS;
    } else {
      info.rows = 1;
      info.columns = vecSize;
      info.parameterClass = vecSize == 1 ? D3DXPC_SCALAR : D3DXPC_VECTOR;
    }
    info.type = D3DXPT_FLOAT;
    info.registerSet = D3DXRS_FLOAT4;
    info.registerCount = registersPerElement(info) * info.elements;
    globals.push_back(info);
  }

  // Globals with register(cN) sit there; the others take the lowest free
  // run of registers, in declaration order.
  std::vector<bool> taken(limit, false);
  // Marks registers without a bounds check; call it only after fits() has accepted the run.
  auto occupy = [&](const ConstantInfo& info) {
    for (UINT r = info.registerIndex; r < info.registerIndex + info.registerCount; ++r) {
      taken[r] = true;
    }
  };
  // The end of the run is checked before taken is read, so the index stays below limit. A run may
  // end exactly there: start + count == limit still fits.
  auto fits = [&](UINT start, UINT count) {
    if (start + count > limit) return false;
    for (UINT r = start; r < start + count; ++r) {
      if (taken[r]) return false;
    }
    return true;
  };
  std::vector<bool> placed(globals.size(), false);
  // Explicit registers go first; otherwise an earlier global without one could already sit where a
  // later one is pinned. With a two-register global pinned at c1, a free one of two registers goes
  // to c3, and a following one of a single register drops back into c0.
  for (std::size_t i = 0; i < globals.size(); ++i) {
    auto it = explicitRegisters_.find(globals[i].name);
    if (it == explicitRegisters_.end()) continue;
    if (!fits(it->second, globals[i].registerCount)) {
      return fail("global '" + globals[i].name + "' at register c" + std::to_string(it->second) +
                  " overlaps another constant or lies beyond c" + std::to_string(limit - 1));
    }
    globals[i].registerIndex = it->second;
    occupy(globals[i]);
    placed[i] = true;
  }
  for (std::size_t i = 0; i < globals.size(); ++i) {
    if (placed[i]) continue;
    UINT start = 0;
    while (start < limit && !fits(start, globals[i].registerCount)) ++start;
    // fits() refuses a run that goes past the end, so start reaches limit when no gap is large
    // enough.
    if (start >= limit) {
      return fail("global '" + globals[i].name + "' does not fit into the " + std::to_string(limit) +
                  " constant registers of the stage");
    }
    globals[i].registerIndex = start;
    occupy(globals[i]);
  }

  for (unsigned k = 0; k < memberCount; ++k) {
    const ConstantInfo& info = globals[k];
    const spvc_type_id memberTypeId = spvc_type_get_member_type(type, k);
    // Register cN begins at byte 16 * N, as each holds four 4-byte floats: c5 gives offset 80.
    spvc_compiler_set_member_decoration(compiler_, block.base_type_id, k, SpvDecorationOffset,
                                        16 * info.registerIndex);
    if (info.parameterClass == D3DXPC_MATRIX_ROWS || info.parameterClass == D3DXPC_MATRIX_COLUMNS) {
      spvc_compiler_set_member_decoration(compiler_, block.base_type_id, k, SpvDecorationMatrixStride, 16);
    }
    if (spvc_type_get_num_array_dimensions(spvc_compiler_get_type_handle(compiler_, memberTypeId)) == 1) {
      spvc_compiler_set_decoration(compiler_, memberTypeId, SpvDecorationArrayStride,
                                   16 * registersPerElement(info));
    }
    // Added in member order, with the samplers following later; spirvToGlsl() rebuilds the offsets
    // from this order.
    table.constants.push_back(info);
  }
  spvc_compiler_set_decoration(compiler_, block.id, SpvDecorationBinding,
                               vertex_ ? shader_blob::kVertexConstantBinding
                                       : shader_blob::kPixelConstantBinding);
  // spirvToGlsl() passes this same block name to placeBlockMembers(), so the two places must
  // agree.
  spvc_compiler_set_name(compiler_, block.base_type_id, vertex_ ? "hd_VertexGlobals" : "hd_PixelGlobals");
  spvc_compiler_set_name(compiler_, block.id, "hd_globals");
  return true;
}

// Checks a sampler and records it in the table. Its register is the binding already on the
// variable, and an array takes consecutive units, one for each element.
bool ContractPass::bindSampler(const spvc_reflected_resource& sampler, ConstantTableData& table) {
  ConstantInfo info;
  info.name = sampler.name != nullptr ? sampler.name : "";
  // The device has no vertex texture units to bind such a sampler to.
  if (vertex_) return fail("sampler '" + info.name + "': vertex texture samplers are not supported");
  // The array size comes from type_id, the variable's own type, while base_type_id names the type
  // without the array, which is asked for the image's dimension.
  spvc_type variableType = spvc_compiler_get_type_handle(compiler_, sampler.type_id);
  const unsigned dims = spvc_type_get_num_array_dimensions(variableType);
  if (dims > 1) return fail("sampler '" + info.name + "': arrays of arrays are not supported");
  info.elements = dims == 1 ? spvc_type_get_array_dimension(variableType, 0) : 1;
  spvc_type imageType = spvc_compiler_get_type_handle(compiler_, sampler.base_type_id);
  if (spvc_type_get_image_arrayed(imageType)) {
    return fail("sampler '" + info.name + "': array textures are not supported");
  }
  switch (spvc_type_get_image_dimension(imageType)) {
    case SpvDim1D:
      info.type = D3DXPT_SAMPLER1D;
      break;
    case SpvDim2D:
      info.type = D3DXPT_SAMPLER2D;
      break;
    case SpvDim3D:
      info.type = D3DXPT_SAMPLER3D;
      break;
    case SpvDimCube:
      info.type = D3DXPT_SAMPLERCUBE;
      break;
    default:
      return fail("sampler '" + info.name + "' has an unsupported texture type");
  }
  const UINT unit = spvc_compiler_get_decoration(compiler_, sampler.id, SpvDecorationBinding);
  // Two samplers from unit 14 end at 16 and fit; from unit 15 they reach 17 and fail.
  if (unit + info.elements > kSamplerUnits) {
    return fail("sampler '" + info.name + "' lies beyond sampler register s15");
  }
  info.registerSet = D3DXRS_SAMPLER;
  info.registerIndex = unit;
  info.registerCount = info.elements;
  info.parameterClass = D3DXPC_OBJECT;
  info.rows = info.columns = 1;
  spvc_compiler_unset_decoration(compiler_, sampler.id, SpvDecorationLocation);
  table.constants.push_back(info);
  return true;
}

// 0 stands for the types the interface does not take: other base types, arrays and matrices.
int ContractPass::interfaceComponents(const spvc_reflected_resource& variable) {
  spvc_type type = spvc_compiler_get_type_handle(compiler_, variable.type_id);
  if (spvc_type_get_basetype(type) != SPVC_BASETYPE_FP32) return 0;
  if (spvc_type_get_num_array_dimensions(type) != 0 || spvc_type_get_columns(type) != 1) return 0;
  return static_cast<int>(spvc_type_get_vector_size(type));
}

bool ContractPass::readSemantic(const spvc_reflected_resource& variable, const char* what, Semantic& out) {
  const std::string name = variable.name != nullptr ? variable.name : "";
  const char* text = spvc_compiler_get_decoration_string(compiler_, variable.id,
                                                         SpvDecorationHlslSemanticGOOGLE);
  if (text == nullptr || !parseSemantic(text, out)) {
    return fail(std::string(what) + " '" + name + "' has no semantic");
  }
  return true;
}

bool ContractPass::readInterface(const spvc_reflected_resource& variable, const char* what,
                                 std::set<std::string>& seen, Semantic& semantic, std::string& key,
                                 int& components) {
  if (!readSemantic(variable, what, semantic)) return false;
  key = semantic.name + std::to_string(semantic.index);
  // Keys are name plus index, as in TEXCOORD3. insert() reports a repeat, which would otherwise
  // give two variables the same hd_ name.
  if (!seen.insert(key).second) return fail(std::string(what) + " semantic " + key + " is used twice");
  components = interfaceComponents(variable);
  if (components == 0) return fail(std::string(what) + " " + key + " must be a float scalar or vector");
  return true;
}

// Vertex inputs stay real attributes and need only a location and a name. A pixel input is instead
// filled by an assignment collected in fixups.before, from a varying or a built-in, narrowed to
// the width the program declared.
bool ContractPass::mapInput(const spvc_reflected_resource& input, GlslFixups& fixups) {
  Semantic semantic;
  std::string key;
  int components = 0;
  if (!readInterface(input, "input", seenInputs_, semantic, key, components)) return false;

  if (vertex_) {
    const int location = vertexAttribLocation(semantic);
    if (location < 0) return fail("vertex input semantic " + key + " is not supported");
    spvc_compiler_set_decoration(compiler_, input.id, SpvDecorationLocation, location);
    spvc_compiler_set_name(compiler_, input.id, ("hd_in_" + key).c_str());
    return true;
  }

  const std::string name = "hd_in_" + key;
  spvc_compiler_set_name(compiler_, input.id, name.c_str());
  // At the first pixel gl_FragCoord.xy is (0.5, 0.5) and the input gets (0, 0); z and w pass
  // unchanged.
  if (semantic.name == "VPOS") {
    // Direct3D's pixel coordinates are the integer corner, not the centre.
    fixups.before.push_back(name + " = " + narrowVec4("(gl_FragCoord - vec4(0.5, 0.5, 0.0, 0.0))", components) +
                            ";");
  } else if (semantic.name == "VFACE") {
    if (components != 1) return fail("input VFACE must be a float");
    fixups.before.push_back(name + " = gl_FrontFacing ? 1.0 : -1.0;");
  } else {
    const int location = varyingLocation(semantic);
    if (location < 0) return fail("pixel input semantic " + key + " is not supported");
    const std::string varying = shader_blob::varyingName(location);
    fixups.declarations.push_back(shader_blob::varyingDeclaration("in", location));
    fixups.before.push_back(name + " = " + narrowVec4(varying, components) + ";");
  }
  // GLSL does not allow assignments to an in variable, so a name assigned above is also listed
  // here to stop being one.
  fixups.privatized.push_back(name);
  return true;
}

// The counterpart of mapInput(): the colours of a pixel program remain real outputs, while the
// other accepted outputs are copied to a built-in or a varying by lines collected in fixups.after.
bool ContractPass::mapOutput(const spvc_reflected_resource& output, GlslFixups& fixups) {
  Semantic semantic;
  std::string key;
  int components = 0;
  if (!readInterface(output, "output", seenOutputs_, semantic, key, components)) return false;
  const std::string name = "hd_out_" + key;
  spvc_compiler_set_name(compiler_, output.id, name.c_str());

  if (!vertex_) {
    // The colour index doubles as the output location, so COLOR2 goes to location 2; COLOR4 and
    // higher are refused.
    if (semantic.name == "COLOR" && semantic.index < 4) {
      spvc_compiler_set_decoration(compiler_, output.id, SpvDecorationLocation, semantic.index);
      return true;
    }
    if (semantic.name == "DEPTH" && semantic.index == 0) {
      fixups.after.push_back("gl_FragDepth = " + name + (components > 1 ? ".x;" : ";"));
      fixups.privatized.push_back(name);
      return true;
    }
    return fail("pixel output semantic " + key + " is not supported");
  }

  if (semantic.name == "POSITION" && semantic.index == 0) {
    fixups.after.push_back("gl_Position = " + widenToVec4(name, components) + ";");
    writesPosition = true;
  } else if (semantic.name == "PSIZE" && semantic.index == 0) {
    fixups.after.push_back("gl_PointSize = " + name + (components > 1 ? ".x;" : ";"));
  } else {
    const int location = varyingLocation(semantic);
    if (location < 0) return fail("vertex output semantic " + key + " is not supported");
    const std::string varying = shader_blob::varyingName(location);
    fixups.declarations.push_back(shader_blob::varyingDeclaration("out", location));
    // Widened first, since clampedColorOutput() takes a vec4 expression.
    std::string value = widenToVec4(name, components);
    if (semantic.name == "COLOR" && profile_.major < 3) value = clampedColorOutput(value);
    fixups.after.push_back(varying + " = " + value + ";");
  }
  fixups.privatized.push_back(name);
  return true;
}

// Refuses foreign resource kinds before anything is changed, then handles constants, samplers,
// inputs and outputs. count is reused by each list() call, so a loop must finish before the next
// list is fetched.
bool ContractPass::run(spvc_resources resources, ConstantTableData& table, GlslFixups& fixups) {
  size_t count = 0;
  static const spvc_resource_type unsupported[] = {
      SPVC_RESOURCE_TYPE_STORAGE_BUFFER,    SPVC_RESOURCE_TYPE_STORAGE_IMAGE, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE,
      SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS, SPVC_RESOURCE_TYPE_PUSH_CONSTANT, SPVC_RESOURCE_TYPE_ATOMIC_COUNTER};
  for (spvc_resource_type type : unsupported) {
    const spvc_reflected_resource* items = list(resources, type, count);
    if (count > 0) {
      return fail(std::string("'") + (items[0].name != nullptr ? items[0].name : "") +
                  "': only Direct3D 9 samplers and float constants are supported");
    }
  }

  const spvc_reflected_resource* blocks = list(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, count);
  for (size_t i = 0; i < count; ++i) {
    if (!layoutGlobals(blocks[i], table)) return false;
  }
  const spvc_reflected_resource* samplers = list(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, count);
  for (size_t i = 0; i < count; ++i) {
    if (!bindSampler(samplers[i], table)) return false;
  }
  const spvc_reflected_resource* inputs = list(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, count);
  for (size_t i = 0; i < count; ++i) {
    if (!mapInput(inputs[i], fixups)) return false;
  }
  const spvc_reflected_resource* outputs = list(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, count);
  for (size_t i = 0; i < count; ++i) {
    if (!mapOutput(outputs[i], fixups)) return false;
  }
  return true;
}

// userdata is the error string handed over at registration, so that string must stay alive while
// the context is in use.
void collectError(void* userdata, const char* message) {
  auto* errors = static_cast<std::string*>(userdata);
  *errors += std::string("error: ") + (message != nullptr ? message : "") + "\n";
}

}  // namespace

bool spirvToGlsl(const std::vector<std::uint32_t>& spirv, const ShaderProfile& profile,
                 const std::map<std::string, UINT>& explicitRegisters, CompiledShader& out,
                 std::string& errors) {
  CrossContext context;
  if (context.get() == nullptr) {
    errors += "error: out of memory\n";
    return false;
  }
  // Registered before the SPIRV-Cross calls that follow, so that when one of them fails its
  // message is already in errors and a bare return false is enough.
  spvc_context_set_error_callback(context.get(), collectError, &errors);
  spvc_parsed_ir ir = nullptr;
  spvc_compiler compiler = nullptr;
  spvc_resources resources = nullptr;
  // The order matters: each call needs the object the one before it made. With TAKE_OWNERSHIP the
  // compiler takes over the parsed IR, so ir must not be used again.
  if (spvc_context_parse_spirv(context.get(), spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
      spvc_context_create_compiler(context.get(), SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                   &compiler) != SPVC_SUCCESS ||
      spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS) {
    return false;
  }

  const bool vertex = profile.stage == shader_blob::kStageVertex;
  ConstantTableData table;
  table.stage = profile.stage;
  table.version = versionToken(profile);
  GlslFixups fixups;
  ContractPass translator(compiler, profile, explicitRegisters, errors);
  // Must precede spvc_compiler_compile(), which reads the names and decorations set here.
  if (!translator.run(resources, table, fixups)) return false;

  spvc_compiler_options options = nullptr;
  if (spvc_compiler_create_compiler_options(compiler, &options) != SPVC_SUCCESS) return false;
  spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450);
  spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
  spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_SEPARATE_SHADER_OBJECTS, SPVC_TRUE);
  spvc_compiler_install_compiler_options(compiler, options);
  const char* source = nullptr;
  if (spvc_compiler_compile(compiler, &source) != SPVC_SUCCESS || source == nullptr) return false;
  // Copied because source points to memory owned by the context, and the text is edited below.
  std::string glsl = source;
  // Float constants are in the table in the block's member order.
  std::vector<unsigned> offsets;
  // The filter leaves out samplers, which share the table but have no place in the block. For
  // constants at c0 and c4 the offsets are 0 and 64.
  for (const ConstantInfo& c : table.constants) {
    if (c.registerSet == D3DXRS_FLOAT4) offsets.push_back(16 * c.registerIndex);
  }
  if (!offsets.empty() &&
      !placeBlockMembers(glsl, vertex ? "hd_VertexGlobals" : "hd_PixelGlobals", offsets, errors)) {
    return false;
  }

  if (vertex) {
    // A position may come from the POSITION semantic, noted in writesPosition, or already stand in
    // the generated text as gl_Position; only when both are absent is it an error.
    if (!translator.writesPosition && glsl.find("gl_Position") == std::string::npos) {
      errors += "error: the vertex program writes no POSITION\n";
      return false;
    }
    // A second gl_PerVertex declaration would be an error in GLSL, so the block is added only when
    // the generated text has none.
    if (glsl.find("out gl_PerVertex") == std::string::npos) {
      fixups.declarations.push_back(shader_blob::kPerVertexBlock);
    }
    fixups.declarations.push_back(shader_blob::deviceStateBlock());
    // Pushed after the lines that mapOutput() collected, so it comes behind the assignment to
    // gl_Position.
    fixups.after.push_back(shader_blob::kPixelCentreLine);
  }
  if (!applyGlslFixups(glsl, fixups, errors)) return false;
  out.glsl = std::move(glsl);
  out.constants = std::move(table);
  return true;
}

}  // namespace d3dx9
