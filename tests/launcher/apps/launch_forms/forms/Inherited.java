package forms;

/** main inherited from the superclass, called on an instance of this class. */
class Inherited extends InstanceMain {
}
