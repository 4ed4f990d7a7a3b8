package demo.coroutines

import kotlinx.coroutines.Dispatchers
import kotlinx.coroutines.async
import kotlinx.coroutines.awaitAll
import kotlinx.coroutines.delay
import kotlinx.coroutines.runBlocking
import kotlinx.coroutines.withContext

// Squares computed by tasks that finish in the reverse order of their start;
// awaitAll keeps the order of the tasks.
fun main() = runBlocking {
    val squares = (1..4).map { n ->
        async(Dispatchers.Default) {
            delay(50L * (5 - n))
            n * n
        }
    }.awaitAll()
    println("squares: $squares")
    val worker = withContext(Dispatchers.IO) { Thread.currentThread().name.substringBefore("-worker") }
    println("io dispatcher threads: $worker")
}
