include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/KOVAGeometry)

install(TARGETS KOVABase KOVATrelin KOVAGeometryRepresentation EXPORT KOVAGeometry)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kova TYPE INCLUDE)

# The libraries depend on no other package, so the exported targets are the whole configuration.
install(EXPORT KOVAGeometry NAMESPACE KOVA:: FILE KOVAGeometryConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KOVAGeometryConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KOVAGeometryConfigVersion.cmake DESTINATION ${package_dir})
