package com.morvelan.qov.maven;

import com.morvelan.qov.pack.PackRequest;
import java.io.File;
import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.apache.maven.artifact.Artifact;
import org.apache.maven.model.Organization;
import org.apache.maven.plugin.AbstractMojo;
import org.apache.maven.plugin.MojoExecutionException;
import org.apache.maven.plugin.MojoFailureException;
import org.apache.maven.plugins.annotations.Component;
import org.apache.maven.plugins.annotations.LifecyclePhase;
import org.apache.maven.plugins.annotations.Mojo;
import org.apache.maven.plugins.annotations.Parameter;
import org.apache.maven.plugins.annotations.ResolutionScope;
import org.apache.maven.project.MavenProject;
import org.apache.maven.project.MavenProjectHelper;

/**
 * Packages the project's jar and its runtime dependencies into one executable
 * for each target and attaches each to the project, classified by its target.
 */
@Mojo(name = "package", defaultPhase = LifecyclePhase.PACKAGE, requiresDependencyResolution = ResolutionScope.RUNTIME,
      threadSafe = true)
public class PackageMojo extends AbstractMojo {
  private static final List<String> LINUX = Arrays.asList("linux-x86_64", "linux-aarch64");
  private static final List<String> WINDOWS = Arrays.asList("windows-x86", "windows-x64");

  @Parameter(defaultValue = "${project}", readonly = true, required = true)
  private MavenProject project;

  @Parameter(defaultValue = "${project.build.directory}", readonly = true, required = true)
  private File outputDirectory;

  @Parameter(defaultValue = "${project.build.finalName}", readonly = true, required = true)
  private String finalName;

  /** The targets to package for: linux-x86_64, linux-aarch64, windows-x86, windows-x64. */
  @Parameter(property = "qov.targets", defaultValue = "linux-x86_64,linux-aarch64,windows-x86,windows-x64")
  private List<String> targets;

  /** The class whose main method runs; by default the Main-Class of the project's jar. */
  @Parameter(property = "qov.mainClass")
  private String mainClass;

  /** The lowest Java version the application accepts (8, 11, 17). */
  @Parameter(property = "qov.minJava")
  private String minJava;

  /** The lowest java.vm.version the application accepts. */
  @Parameter(property = "qov.minJre")
  private String minJre;

  /** JVM options (-Xmx256m). */
  @Parameter
  private List<String> jvmOptions = new ArrayList<>();

  /** System properties, set in the order of their names. */
  @Parameter
  private Map<String, String> systemProperties = new TreeMap<>();

  /**
   * Dependencies (groupId:artifactId) that the package also unpacks into the user's cache and serves as
   * files of their own: for libraries that read their own jar as a file.
   */
  @Parameter
  private List<String> unpackLibs = new ArrayList<>();

  /** Class-path entries outside the package, each ';'-separated paths. */
  @Parameter
  private List<String> classpath = new ArrayList<>();

  @Parameter(property = "qov.jvmdll")
  private String jvmdll;

  /** A runtime shipped beside the executable, relative to its folder. */
  @Parameter(property = "qov.runtimeDir")
  private String runtimeDir;

  /** A runtime image made by jlink, carried inside the executable. */
  @Parameter(property = "qov.bundleRuntime")
  private File bundleRuntime;

  @Parameter(property = "qov.jreOrder")
  private String jreOrder;

  /** The jars' entries at the top level of the archive instead of the jars. */
  @Parameter(property = "qov.flat", defaultValue = "false")
  private boolean flat;

  /** With flat: a name that several jars hold with different content fails the build. */
  @Parameter(property = "qov.flatStrict", defaultValue = "false")
  private boolean flatStrict;

  @Parameter(property = "qov.deflateJars", defaultValue = "false")
  private boolean deflateJars;

  @Parameter(property = "qov.splash")
  private File splash;

  @Parameter(property = "qov.classDataCache", defaultValue = "false")
  private boolean classDataCache;

  /** (Windows) the windowed launcher. */
  @Parameter(property = "qov.gui", defaultValue = "false")
  private boolean gui;

  @Parameter(property = "qov.icon")
  private File icon;

  /**
   * (Windows) version details, over those taken from the POM: FileVersion and ProductVersion from the
   * version, ProductName from the name, FileDescription from the description, CompanyName from the
   * organization, OriginalFilename from the executable's name.
   */
  @Parameter
  private Map<String, String> versionInfo = new TreeMap<>();

  @Parameter(property = "qov.executionLevel")
  private String executionLevel;

  @Parameter(property = "qov.utf8CodePage", defaultValue = "false")
  private boolean utf8CodePage;

  /** Launcher images to use instead of the packager's own, by target. */
  @Parameter
  private Map<String, File> launchers = new TreeMap<>();

  @Parameter(property = "qov.skip", defaultValue = "false")
  private boolean skip;

  @Component
  private MavenProjectHelper projectHelper;

  @Override
  public void execute() throws MojoExecutionException, MojoFailureException {
    if (skip) return;
    final Map<String, File> outputs = outputs();
    final File mainJar = project.getArtifact().getFile();
    if (mainJar == null || !mainJar.isFile()) {
      throw new MojoFailureException("no jar of " + project.getId() + " to package: qov:package runs after the jar"
                                     + " is built, in the package phase");
    }
    final List<Artifact> artifacts = runtimeArtifacts();
    final List<File> libraries;
    try {
      libraries = LibraryFolder.stage(new File(outputDirectory, "qov/libs"), artifacts, getLog());
    } catch (IOException e) {
      throw new MojoExecutionException("cannot copy the libraries: " + e.getMessage(), e);
    }
    final List<String> unpacked = unpackedNames(artifacts, libraries);
    // Most warnings are the same for every target: each is said once.
    final Set<String> warnings = new HashSet<>();
    for (Map.Entry<String, File> output : outputs.entrySet()) {
      final String target = output.getKey();
      final PackRequest request = request(target, mainJar, libraries, unpacked, output.getValue());
      PackagerRun.run(request, !classpath.isEmpty(), warning -> {
        if (warnings.add(warning)) getLog().warn(warning);
      });
      projectHelper.attachArtifact(project, LINUX.contains(target) ? "bin" : "exe", target, output.getValue());
    }
  }

  /**
   * The executable of each target: finalName on Linux, finalName.exe on Windows; where both targets of a
   * system are packaged, each takes its machine as a suffix: -x86_64 and -aarch64, -x86.exe and -x64.exe.
   */
  private Map<String, File> outputs() throws MojoFailureException {
    final Map<String, File> outputs = new LinkedHashMap<>();
    for (String target : targets) {
      final List<String> system = LINUX.contains(target) ? LINUX : WINDOWS.contains(target) ? WINDOWS : null;
      if (system == null) {
        throw new MojoFailureException(
            "unknown target " + target + ": linux-x86_64, linux-aarch64, windows-x86 or windows-x64");
      }
      final String machine = targets.containsAll(system) ? target.substring(target.indexOf('-')) : "";
      outputs.put(target, new File(outputDirectory, finalName + machine + (system == WINDOWS ? ".exe" : "")));
    }
    return outputs;
  }

  /** The jars of Maven's runtime class path after the project's own, in its order. */
  private List<Artifact> runtimeArtifacts() {
    final List<Artifact> artifacts = new ArrayList<>();
    for (Artifact artifact : project.getArtifacts()) {
      final boolean runtime = Artifact.SCOPE_COMPILE.equals(artifact.getScope())
          || Artifact.SCOPE_RUNTIME.equals(artifact.getScope());
      if (runtime && artifact.getArtifactHandler().isAddedToClasspath()) artifacts.add(artifact);
    }
    return artifacts;
  }

  /** The file names of the staged copies of the unpackLibs artifacts, in the order configured. */
  private List<String> unpackedNames(List<Artifact> artifacts, List<File> libraries) throws MojoFailureException {
    final List<String> names = new ArrayList<>();
    for (String id : unpackLibs) {
      int found = -1;
      for (int i = 0; i < artifacts.size() && found < 0; ++i) {
        if (id.equals(artifacts.get(i).getGroupId() + ":" + artifacts.get(i).getArtifactId())) found = i;
      }
      if (found < 0) {
        throw new MojoFailureException("unpackLibs names " + id + ", which is no runtime dependency of "
                                       + project.getId() + " (groupId:artifactId)");
      }
      names.add(libraries.get(found).getName());
    }
    return names;
  }

  private PackRequest request(String target, File mainJar, List<File> libraries, List<String> unpacked,
                              File output) {
    final PackRequest request = new PackRequest().target(target).mainJar(mainJar.toPath()).mainClass(mainClass);
    for (File library : libraries) request.library(library.toPath());
    for (String name : unpacked) request.unpackedLibrary(name);
    request.manifestClassPath(false).minJava(minJava).minJre(minJre);
    for (String option : jvmOptions) request.jvmOption(option);
    for (Map.Entry<String, String> property : new TreeMap<>(systemProperties).entrySet()) {
      request.property(property.getKey(), property.getValue());
    }
    for (String paths : classpath) request.classPath(paths);
    request.jvmDll(jvmdll).runtimeDir(runtimeDir).bundledRuntime(path(bundleRuntime)).jreOrder(jreOrder)
        .flat(flat).flatStrict(flat && flatStrict).deflateJars(deflateJars).splash(path(splash))
        .classDataCache(classDataCache).launcher(path(launchers.get(target)));
    if (WINDOWS.contains(target)) {
      request.windowed(gui).icon(path(icon)).executionLevel(executionLevel).utf8CodePage(utf8CodePage);
      for (Map.Entry<String, String> detail : versionDetails(output).entrySet()) {
        request.versionInfo(detail.getKey(), detail.getValue());
      }
    }
    return request.output(output.toPath());
  }

  private static Path path(File file) {
    return file == null ? null : file.toPath();
  }

  /** The version details from the POM, those configured over them. */
  private Map<String, String> versionDetails(File output) {
    final Map<String, String> details = new LinkedHashMap<>();
    final String name = project.getName();
    putText(details, "ProductName", name);
    putText(details, "FileDescription", project.getDescription() != null ? project.getDescription() : name);
    final Organization organization = project.getOrganization();
    if (organization != null) putText(details, "CompanyName", organization.getName());
    putText(details, "FileVersion", numericVersion(project.getVersion()));
    putText(details, "ProductVersion", project.getVersion());
    details.put("OriginalFilename", output.getName());
    details.putAll(new TreeMap<>(versionInfo));
    return details;
  }

  // POM texts often span lines; a version detail is one line.
  private static void putText(Map<String, String> details, String key, String text) {
    if (text == null) return;
    final String line = text.trim().replaceAll("\\s+", " ");
    if (!line.isEmpty()) details.put(key, line);
  }

  private static final Pattern LEADING_NUMBERS = Pattern.compile("^\\d+(\\.\\d+){0,3}");

  /**
   * The leading numbers of a version (1.2.3 of 1.2.3-SNAPSHOT), which Windows shows as the file version;
   * the version as it is when it starts with none.
   */
  static String numericVersion(String version) {
    final Matcher numbers = LEADING_NUMBERS.matcher(version);
    return numbers.find() ? numbers.group() : version;
  }
}
